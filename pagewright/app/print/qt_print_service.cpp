#include "print/qt_print_service.h"

#include "print/print_file_guard.h"

#include <QPageLayout>
#include <QPaintEngine>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class QtPrintService : public CPrintService {
public:
    std::optional<QSizeF> DefaultPrintableMm() override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return std::nullopt;
        QPrinter printer(info);
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
        if (area.isEmpty())
            return std::nullopt;
        return area.size();
    }

    bool PageSetup(QWidget* parent) override
    {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    bool Print(QWidget* parent, const QString& docName, int pageCount, const PrintDialogHook& hook,
               const PrintPagesFn& print) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setFromTo(1, pageCount);
        // The print job's name, and the title of a PDF printed to a file.
        printer.setDocName(docName);
        bool accepted = false;
        if (hook) {
            accepted = hook(printer);
        } else {
            QPrintDialog dialog(&printer, parent);
            dialog.setMinMax(1, pageCount);
            GuardPrintFile(dialog, m_fileCheck);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (accepted)
            PrintOn(printer, print);
        return accepted;
    }

    void PrintInto(QPagedPaintDevice& printer, const QString& file) override
    {
        if (auto* p = dynamic_cast<QPrinter*>(&printer)) {
            // A PDF, whatever the file's name says.
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(file);
        }
    }

    void Preview(QWidget* parent, const QString& docName, int pageCount, const PreviewHook& hook,
                 const PrintPagesFn& paint, const PrintPagesFn& print) override
    {
        const PreviewPaintFn paintPrinter = [&paint](QPrinter* printer) {
            printer->setFullPage(true);
            paint(*printer, 0, -1, QString());
        };
        const PreviewPaintFn printPrinter = [&print](QPrinter* printer) {
            printer->setFullPage(true);
            PrintOn(*printer, print);
        };
        if (hook) {
            hook(paintPrinter, printPrinter);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setFromTo(1, pageCount);
        printer.setDocName(docName);
        QPrintPreviewDialog dialog(&printer, parent);
        // Its print button opens a print dialog of its own.
        GuardPrintDialogsOf(dialog, m_fileCheck);
        // The dialog asks for its pages on its printer twice over: to show
        // them, the printer then painting into pictures, and from its print
        // button, once its print dialog is accepted, the printer then
        // printing for real (on paper, or into the file that dialog named).
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paintPrinter, &printPrinter](QPrinter* p) {
                             const QPaintEngine* engine = p->paintEngine();
                             if (engine != nullptr && engine->type() == QPaintEngine::Picture)
                                 paintPrinter(p);
                             else
                                 printPrinter(p);
                         });
        dialog.exec();
    }

private:
    // Prints on printer as its print dialog set it up: the pages it chose,
    // into the file it named, which is finished once written. A printer
    // with a file name writes into that file whatever its format, so the
    // name goes to print, which looks at what stands there and points the
    // printer elsewhere (PrintInto) before anything opens it.
    static void PrintOn(QPrinter& printer, const PrintPagesFn& print)
    {
        const bool range = printer.printRange() == QPrinter::PageRange;
        const QString pdfFile = printer.outputFileName();
        print(printer, range ? printer.fromPage() - 1 : 0, range ? printer.toPage() - 1 : -1, pdfFile);
    }
};

} // namespace

CPrintService* MakeQtPrintService()
{
    return new QtPrintService;
}
