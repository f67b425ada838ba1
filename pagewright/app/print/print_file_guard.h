// The print dialogs' look at the file to print into, before Qt's own. Qt's
// dialog opens the file it is given to see that it may write there: on a
// pipe that open waits for a reader for ever, and the program hangs; a
// device it lets through. Here the file is handed to the service's check
// (CPrintService::FileCheck) when the dialog's Print button is pressed; a
// name the check refuses (it tells the user why) keeps the dialog open for
// another name, and Qt's own look never comes.
#pragma once

#include "print_service.h"

class QPrintDialog;
class QWidget;

// Guards dialog.
void GuardPrintFile(QPrintDialog& dialog, const CPrintService::FileCheck& check);
// Guards every print dialog that shows as a child of owner: the one the
// print preview's print button makes and opens.
void GuardPrintDialogsOf(QWidget& owner, const CPrintService::FileCheck& check);
