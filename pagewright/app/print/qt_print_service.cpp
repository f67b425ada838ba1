#include "print/qt_print_service.h"

#include <QPageLayout>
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
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (accepted) {
            const bool range = printer.printRange() == QPrinter::PageRange;
            // Printed to a PDF file: the file is finished once written.
            const QString pdfFile =
                printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
            print(printer, range ? printer.fromPage() - 1 : 0, range ? printer.toPage() - 1 : -1, pdfFile);
        }
        return accepted;
    }

    void PrintInto(QPagedPaintDevice& printer, const QString& file) override
    {
        if (auto* p = dynamic_cast<QPrinter*>(&printer))
            p->setOutputFileName(file);
    }

    void Preview(QWidget* parent, const PreviewHook& hook, const PrintPagesFn& paint) override
    {
        const PreviewPaintFn paintPrinter = [&paint](QPrinter* printer) {
            printer->setFullPage(true);
            paint(*printer, 0, -1, QString());
        };
        if (hook) {
            hook(paintPrinter);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paintPrinter);
        dialog.exec();
    }
};

} // namespace

CPrintService* MakeQtPrintService()
{
    return new QtPrintService;
}
