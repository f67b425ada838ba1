// CPrintService: what the report designer asks of the print system (the
// default printer's page, page setup, the print dialog, print preview).
//
// Qt's printing support is loaded with the module libkestrel_print_qt.so
// when a command first needs it (PrintService), so that the program starts
// without it; the module is looked for as the program's other private
// modules are (platform/private_module_folders.h). Tests link the service
// (pagewright_print_qt, MakeQtPrintService) and hand it to UsePrintService.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

class CPrintService {
public:
    // The pages to print: onto device, from first to last (0-based; last -1:
    // to the end), finishing pdfFile when the printer writes one (the file
    // the user chose; PrintInto may point the printer elsewhere first).
    using PrintPagesFn = std::function<void(QPagedPaintDevice& device, int first, int last, const QString& pdfFile)>;
    // Stands in for the print dialog (tests): sets up the printer, true to print.
    using PrintDialogHook = std::function<bool(QPrinter& printer)>;
    // Paints the pages onto a printer the preview gives.
    using PreviewPaintFn = std::function<void(QPrinter* printer)>;
    // Stands in for the preview dialog (tests): calls paint with a printer
    // to show the pages on, print with one its print button set up (to
    // print them on paper or into the file it names).
    using PreviewHook = std::function<void(const PreviewPaintFn& paint, const PreviewPaintFn& print)>;
    // Whether the print dialogs may print into the file at path; when not,
    // it has told the user why, and the dialog stays open for another name.
    using FileCheck = std::function<bool(const QString& path)>;

    virtual ~CPrintService() = default;

    // The default printer's printable area in millimetres; none without a
    // printer.
    virtual std::optional<QSizeF> DefaultPrintableMm() = 0;
    // The page setup dialog; true when it was accepted.
    virtual bool PageSetup(QWidget* parent) = 0;
    // A full-page, high-resolution printer of pageCount pages named docName,
    // set up by the print dialog (or hook); when that is accepted, print
    // receives it. True when it was accepted.
    virtual bool Print(QWidget* parent, const QString& docName, int pageCount, const PrintDialogHook& hook,
                       const PrintPagesFn& print) = 0;
    // Points printer, a printer Print gave that prints into a file, at file
    // instead, before anything is printed on it.
    virtual void PrintInto(QPagedPaintDevice& printer, const QString& file) = 0;
    // The preview dialog (or hook) over full-page printers of pageCount
    // pages named docName, painted by paint (first 0, last -1, no file). Its
    // print button prints through print, as Print's printer does (the pages
    // its print dialog chose, the file it names).
    virtual void Preview(QWidget* parent, const QString& docName, int pageCount, const PreviewHook& hook,
                         const PrintPagesFn& paint, const PrintPagesFn& print) = 0;

    // The check the print dialogs (the print command's and the preview's)
    // make when Print is pressed, before Qt looks at the file; PrintService
    // gives every service PrintFileAllowed.
    void SetFileCheck(FileCheck check) { m_fileCheck = std::move(check); }

protected:
    FileCheck m_fileCheck;
};

inline constexpr char kPrintModuleName[] = "libkestrel_print_qt.so";
inline constexpr char kPrintModuleEntry[] = "kestrel_make_print_service";

// Makes the service (the caller owns it).
using MakePrintService = CPrintService* (*)();

// The service: the one handed to UsePrintService, else the module's (loaded
// once; a failure is tried again at the next call). Null, with a sentence
// saying why in *error (when given), without a module that loads.
CPrintService* PrintService(QString* error = nullptr);

// A service linked into the program (null: look for the module again).
void UsePrintService(MakePrintService make);

// The libraries the first print or preview opens (the module, unless a
// service is linked, and Qt's printer support plugins, which its first
// printer loads), as paths to open ahead of it (platform::LibraryPreload):
// Qt's plugin for the system's printers alone costs that first command
// several milliseconds of the window's thread.
QStringList PrintingLibraries();

// Whether a print may go into the file at path: not when a pipe, a device
// or a folder stands there, which no file may replace (the user is told
// why).
bool PrintFileAllowed(const QString& path);
