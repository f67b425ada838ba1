// The report designer as the session-end test runs it: started on a
// report, it edits the report as a user would and says so on standard
// output, then waits to be ended. Modes:
//   edited   the report has unsaved work
//   asking   and its window is being closed: "save the changes?" is open
//   saved    the work was saved
//   typing   and an object edited in place is being typed into: the typing
//            ("现场签名 A1") is in its editor only. After the "+", the object:
//            "box" a text box (the default), "cell" a table's first cell;
//            then, after a "/", what comes next once the typing is said:
//            "save" the Save command, "print" the print command into
//            REPORT.pdf, "close" the report's window closed, its question
//            answered with saving (each said on standard output as
//            "done ACTION")
//   printing the report, its pages repeated many times over, is being
//            printed into REPORT.pdf by the print command
//   exporting the same, exported to REPORT.docx
// A print or an export mode may name what comes while the work runs, after
// a "+": "close-report" closes the report's window, "close-program" the
// program's, "save" saves the report (each said on standard output); the
// program then says how the work ended and whether the report is still
// open, and waits to be ended.
// Arguments: MODE DEFAULTS_FOLDER REPORT. The folders are the process's own
// (HOME, XDG_*, KESTRELWORKS_PROGRAM_DIR), as the program's are.
//
// Mode "copies" (arguments: copies STATE_FOLDER TAG COUNT) is one of two
// programs ended at the same moment: once a line comes on standard input it
// writes COUNT recovery copies into STATE_FOLDER, every one under the same
// stamp, of reports titled "TAG-<i>" whose first page is titled so too.
#include "recovery_copies.h"
#include "rpt_app.h"
#include "session_end.h"
#include "split_frame.h"

#include "content/chart_objects.h"
#include "content/draw_table.h"
#include "content/draw_text.h"
#include "content/text_edit_view.h"
#include "content/table_objects.h"
#include "content/text_objects.h"
#include "document/document_environment.h"
#include "document/draw_class.h"
#include "document/draw_obj.h"
#include "document/rpt_doc.h"
#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"
#include "platform/quit_on_signals.h"
#include "print/qt_print_service.h"
#include "print_service.h"
#include "resource_ids.h"
#include "rpt_view.h"
#include "skin/message_box.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QPrinter>
#include <QTimer>

#include "main_frame.h"

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

int WriteCopies(const QString& stateFolder, const QString& tag, int count)
{
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (std::fgets(go, sizeof go, stdin) == nullptr)
        return 5;
    DocumentEnvironment env;
    RecoveryCopies copies(stateFolder, QStringList{}, [] { return QStringLiteral("20261213-000000-000"); });
    for (int i = 0; i < count; ++i) {
        CDI_RptDoc doc(&env);
        const QString title = QStringLiteral("%1-%2").arg(tag).arg(i);
        if (!doc.OnNewDocument())
            return 6;
        doc.SetTitle(title);
        doc.SetPageTitle(0, title);
        if (!copies.Write(doc))
            return 7;
    }
    return 0;
}

// The report's pages and their objects repeated times over after them, so
// that printing or exporting it takes a while.
void Repeat(CDI_RptDoc& doc, int times)
{
    const int pages = doc.GetPageCount();
    const std::vector<CDrawObj*> objects = doc.GetObjects();
    for (int k = 1; k <= times; ++k) {
        for (int p = 0; p < pages; ++p)
            doc.InsertPage(0, doc.GetPageTitle(p));
        for (CDrawObj* obj : objects) {
            if (CDrawObj* copy = obj->Clone(&doc))
                copy->page = obj->page + std::uint32_t(pages * k);
        }
    }
    doc.SetCurPage(0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    platform::QuitOnSignals quitOnSignals;
    UsePrintService(&MakeQtPrintService);
    const QStringList args = QApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("copies"))
        return WriteCopies(args[2], args[3], args[4].toInt());
    if (args.size() != 4)
        return 2;
    const QString mode = args[1].section(QLatin1Char('+'), 0, 0);
    const QString during = args[1].section(QLatin1Char('+'), 1);
    // Every kind of object the program reads, as the program registers them.
    CDrawIR::Register(DrawClassRegistry::Standard());
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    RegisterChartObjects(DrawClassRegistry::Standard());
    CDraw3DMap::Register(DrawClassRegistry::Standard());
    StartupOptions options;
    options.defaultDataFolder = args[2];
    options.arguments = {args[3]};
    options.cardpullLibrary.clear();
    CDI_RptApp app(options);
    InstallSessionEnd(qapp, quitOnSignals, app);
    if (!app.InitInstance() || app.OpenDocuments().size() != 1)
        return 3;
    CDI_RptDoc& doc = *app.OpenDocuments().front();
    doc.SetPageTitle(0, QStringLiteral("编辑过的页"));
    doc.SetBackColor(0x00C0FF);
    if (mode == QLatin1String("saved") && !doc.OnFileSave())
        return 4;
    const auto say = [](const char* what) {
        std::printf("%s\n", what);
        std::fflush(stdout);
    };
    // Closing the window asks; once the question is up, say so.
    std::function<void()> look;
    bool started = false; // the print or export has begun
    QTimer saying;
    if (mode == QLatin1String("asking")) {
        look = [&] {
            if (QApplication::activeModalWidget() == nullptr) {
                QTimer::singleShot(10, look);
                return;
            }
            say("asking");
        };
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(10, look);
            app.GetMainFrame()->GetMdiClient()->subWindowList().front()->close();
        });
    } else if (mode == QLatin1String("printing") || mode == QLatin1String("exporting")) {
        // Said from a timer, which the window runs while the work goes on
        // on another thread.
        Repeat(doc, 12);
        QObject::connect(&saying, &QTimer::timeout, [&] {
            if (!std::exchange(started, false))
                return;
            if (during == QLatin1String("close-report")) {
                app.GetMainFrame()->GetMdiClient()->subWindowList().front()->close();
                say("closed");
            } else if (during == QLatin1String("close-program")) {
                app.GetMainFrame()->close();
                say("closed");
            } else if (during == QLatin1String("save")) {
                say(doc.OnFileSave() ? "saved" : "not saved");
            }
            say(mode == QLatin1String("printing") ? "printing" : "exporting");
        });
        saying.start(5);
        QTimer::singleShot(0, [&] {
            started = true;
            const QString report = args[3];
            if (mode == QLatin1String("printing")) {
                // As the print command prints into a file the print dialog
                // named.
                CDI_RptView::SetPrintDialogHook([pdf = report + QStringLiteral(".pdf")](QPrinter& printer) {
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(pdf);
                    return true;
                });
                app.GetMainFrame()->ExecuteCommand(res::ID_FILE_PRINT);
                // Printed when the file under the name is a whole PDF.
                QFile pdf(report + QStringLiteral(".pdf"));
                const bool whole = pdf.open(QIODevice::ReadOnly) && pdf.readAll().trimmed().endsWith("%%EOF");
                std::printf("printed %d\n", whole ? 1 : 0);
            } else {
                std::printf("exported %d\n", doc.ExportPagesToDocx(report + QStringLiteral(".docx")) ? 1 : 0);
            }
            saying.stop();
            if (!during.isEmpty()) {
                const std::vector<CDI_RptDoc*> open = app.OpenDocuments();
                std::printf("open %d modified %d\n", int(open.size()),
                            open.size() == 1 && open.front()->IsModified() ? 1 : 0);
            }
            std::fflush(stdout);
        });
    } else if (mode == QLatin1String("typing")) {
        QTimer::singleShot(0, [&] {
            auto* view = dynamic_cast<CDI_RptView*>(doc.GetView());
            if (view == nullptr) {
                say("no view");
                return;
            }
            const QString kind = during.section(QLatin1Char('/'), 0, 0);
            const QString then = during.section(QLatin1Char('/'), 1);
            if (kind == QLatin1String("cell")) {
                auto* table = static_cast<CDrawTable*>(
                    doc.Add(std::make_unique<CDrawTable>(view, DocRect(600, -3000, 3600, -4000), 2, 2)));
                table->RecalcLayout();
                view->Select(table, false);
                table->EditCell(0, view);
            } else {
                CDrawObj* box = doc.Add(std::make_unique<CDrawText>(view, DocRect(600, -3000, 3600, -4500)));
                view->Select(box, false);
                box->PlaceEditor(view);
            }
            CTextEditView* editor = view->TextEditView();
            editor->ReplaceSel(QStringLiteral("现场签名 A1"));
            say(editor->IsVisible() && editor->GetModify() ? "ready" : "not typed");
            if (then == QLatin1String("save")) {
                app.GetMainFrame()->ExecuteCommand(res::ID_FILE_SAVE);
            } else if (then == QLatin1String("print")) {
                CDI_RptView::SetPrintDialogHook([pdf = args[3] + QStringLiteral(".pdf")](QPrinter& printer) {
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(pdf);
                    return true;
                });
                app.GetMainFrame()->ExecuteCommand(res::ID_FILE_PRINT);
            } else if (then == QLatin1String("close")) {
                SetMessageBoxHook([](const MessageBoxRequest&) { return IDYES_ANSWER; });
                app.GetMainFrame()->GetMdiClient()->subWindowList().front()->close();
            }
            if (!then.isEmpty())
                say(qPrintable(QStringLiteral("done ") + then));
        });
    } else {
        QTimer::singleShot(0, [&] { say("ready"); });
    }
    const int result = quitOnSignals.exec();
    app.ExitInstance();
    return result;
}
