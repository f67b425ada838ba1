// The print dialogs' look at the file to print into, before Qt's own. Qt's
// dialog opens the file it is given to see that it may write there: on a
// pipe that open waits for a reader for ever, and the program hangs; a
// device it lets through. Here the file is handed to the service's check
// (CPrintService::FileCheck) when the dialog's Print button is pressed; a
// name the check refuses (it tells the user why) keeps the dialog open for
// another name, and Qt's own look never comes.
//
// This is an extra: the print itself looks at what stands at the file it
// was given before anything opens it (CDI_RptView::PrintIntoFile), whatever
// the dialog did. The guard finds the dialog's file field by the object
// name Qt gives it ("filename", kQtPrintFileFieldName); a Qt that names it
// otherwise leaves the guard without a field (said once on standard error,
// and a test fails), and a pipe named there would hang Qt's own look again.
#pragma once

#include "print_service.h"

class QLineEdit;
class QPrintDialog;
class QWidget;

// The object name of the file field in Qt's print dialog.
inline constexpr char kQtPrintFileFieldName[] = "filename";

// The dialog's file field; null when Qt has none by that name.
QLineEdit* PrintFileField(QPrintDialog& dialog);

// Guards dialog.
void GuardPrintFile(QPrintDialog& dialog, const CPrintService::FileCheck& check);
// Guards every print dialog that shows as a child of owner: the one the
// print preview's print button makes and opens.
void GuardPrintDialogsOf(QWidget& owner, const CPrintService::FileCheck& check);
