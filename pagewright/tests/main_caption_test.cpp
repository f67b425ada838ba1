// The main window's caption: the program's name, and while the report in
// front fills the area, that report's name too ("program - [report]"),
// however the report came in and whatever happens to it afterwards.
#include "answer_when_shown.h"
#include "events_until.h"
#include "test_support.h"
#include "view_test_support.h"

#include "main_frame.h"
#include "resource_ids.h"
#include "rpt_template.h"
#include "rpt_view.h"
#include "split_frame.h"
#include "string_table.h"

#include "document/document_environment.h"
#include "document/rpt_doc.h"
#include "skin/caption.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>

#include <functional>
#include <ostream>

// Lets gtest print QString values, so a failed caption comparison shows both strings quoted as
// text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The program's name, as the caption shows it when no report fills the area.
const QString kProgram = QStringLiteral("红外热像报表软件");

// Builds the caption expected while a report is maximised: for example, Named("b") gives the
// program's name followed by " - [b]".
QString Named(const QString& report) { return kProgram + QStringLiteral(" - [") + report + QLatin1Char(']'); }

// The caption as the window shows it: the title the caption bar paints.
QString Shown(const CMainFrame& frame)
{
    // Reads the title the caption bar paints and checks it against the window's own title, so the
    // bar and the window cannot disagree unnoticed. The check is EXPECT and not ASSERT, so the
    // painted title is still returned for the caller's comparison.
    const QString painted = frame.GetCaption()->Scene().title;
    EXPECT_EQ(painted, frame.windowTitle());
    return painted;
}

// One row of the table of ways in. The name labels the trace, before runs ahead of startup, bring
// runs once the program is up, and report is the title the report's window should carry.
struct WayIn {
    const char* name;
    // Brings the report in; the name its window carries.
    std::function<void(StartupSandbox&, StartupOptions&)> before;
    // Runs after start, against the running application.
    std::function<void(StartupSandbox&, CDI_RptApp&)> bring;
    QString report;
};

} // namespace

// Every way a report comes in shows its name beside the program's, as the
// report's own caption does while it is not maximised.
TEST(MainCaption, NamesTheMaximisedReportHoweverItCameIn)
{
    // No-op phases for rows that need only one of before or bring.
    const auto none = [](StartupSandbox&, StartupOptions&) {};
    const auto nothing = [](StartupSandbox&, CDI_RptApp&) {};
    const WayIn ways[] = {
        {"the start's new report", none, nothing, QStringLiteral("Report1")},
        {"File > New", none,
         [](StartupSandbox&, CDI_RptApp& app) { app.GetMainFrame()->ExecuteCommand(res::ID_FILE_NEW); },
         QStringLiteral("Report2")},
        {"File > Open", none,
         [](StartupSandbox& box, CDI_RptApp& app) {
             // An ASSERT inside a lambda leaves only the lambda, so the loop checks
             // HasFatalFailure afterwards to stop the test.
             ASSERT_TRUE(app.GetDocTemplate()->OpenDocumentFile(box.Path(QStringLiteral("现场 a.rpt"))));
         },
         QStringLiteral("现场 a")},
        {"a template opened", none,
         [](StartupSandbox& box, CDI_RptApp& app) {
             ASSERT_TRUE(app.GetDocTemplate()->OpenDocumentFile(box.Path(QStringLiteral("模板.rpm"))));
         },
         QStringLiteral("模板")},
        {"the recent list", none,
         [](StartupSandbox& box, CDI_RptApp& app) {
             ASSERT_TRUE(app.GetDocTemplate()->OpenDocumentFile(box.Path(QStringLiteral("现场 a.rpt"))));
             app.GetMainFrame()->ExecuteCommand(res::ID_FILE_CLOSE);
             // Flushes the deferred deletion so the closed report's window is destroyed before the
             // recent list reopens the file.
             QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // its window gone
             app.GetMainFrame()->ExecuteCommand(res::ID_FILE_MRU_FILE1);
         },
         QStringLiteral("现场 a")},
        {"a drop", none,
         [](StartupSandbox& box, CDI_RptApp& app) {
             // A drop is handled through the event loop, so the window count is taken before the
             // drop and events are processed until one more window exists.
             const int before = int(app.GetMainFrame()->GetMdiClient()->subWindowList().size());
             ASSERT_TRUE(DropFiles(*app.GetMainFrame(), {box.Path(QStringLiteral("现场 a.rpt"))}));
             ASSERT_TRUE(suite::test::ProcessEventsUntil(
                 [&] { return app.GetMainFrame()->GetMdiClient()->subWindowList().size() > before; }));
         },
         QStringLiteral("现场 a")},
        {"the command line",
         [](StartupSandbox& box, StartupOptions& options) {
             // The file is passed as a startup argument, so the program opens it while starting
             // and bring has nothing left to do.
             options.arguments = QStringList{box.Path(QStringLiteral("现场 a.rpt"))};
         },
         nothing, QStringLiteral("现场 a")},
        {"a recovery copy",
         [](StartupSandbox& box, StartupOptions& options) {
             // A recovery copy is made from a standalone document titled "Survey" and kept in the
             // sandbox before start, so startup brings it back under that title.
             DocumentEnvironment env;
             CDI_RptDoc doc(&env);
             ASSERT_TRUE(doc.OnNewDocument());
             doc.SetTitle(QStringLiteral("Survey"));
             ASSERT_TRUE(box.KeepRecoveryCopy(doc));
             (void)options;
         },
         nothing, QStringLiteral("Survey")},
    };
    for (const WayIn& way : ways) {
        SCOPED_TRACE(way.name);
        // Each row gets a fresh sandbox, so no report, recent entry or recovery copy from an
        // earlier row carries over.
        StartupSandbox box;
        // Both files are written for every row, including rows that never open them.
        ASSERT_TRUE(WriteShapesReport(box.Path(QStringLiteral("现场 a.rpt")), 1));
        ASSERT_TRUE(WriteShapesReport(box.Path(QStringLiteral("模板.rpm")), 1));
        StartupOptions options = box.Options();
        way.before(box, options);
        if (HasFatalFailure())
            return;
        const std::unique_ptr<CDI_RptApp> app = box.Start(options);
        ASSERT_NE(app, nullptr);
        CMainFrame& frame = *app->GetMainFrame();
        way.bring(box, *app);
        if (HasFatalFailure())
            return;
        // Lets queued activation and resizing settle before the active window is read.
        QApplication::processEvents();
        CSplitFrame* report = frame.MDIGetActive();
        ASSERT_NE(report, nullptr);
        // The caption names a report only while that report is maximised, so the row is only
        // meaningful if it is.
        ASSERT_TRUE(report->isMaximized());
        EXPECT_EQ(report->windowTitle(), way.report);
        EXPECT_EQ(Shown(frame), Named(way.report));
        frame.GetMdiClient()->closeAllSubWindows();
        QApplication::processEvents();
        // With every report closed, the caption falls back to the program's name alone.
        EXPECT_EQ(Shown(frame), kProgram);
    }
}

// What happens to the report in front after it came in: renamed by save as
// or save as template, another report brought to the front, restored,
// minimised, maximised again, closed.
TEST(MainCaption, FollowsTheReportInFront)
{
    StartupSandbox box;
    const QString a = box.Path(QStringLiteral("a.rpt"));
    const QString b = box.Path(QStringLiteral("b.rpt"));
    ASSERT_TRUE(WriteShapesReport(a, 1));
    ASSERT_TRUE(WriteShapesReport(b, 2));
    const std::unique_ptr<CDI_RptApp> app = box.Start();
    ASSERT_NE(app, nullptr);
    CMainFrame& frame = *app->GetMainFrame();
    // Closes whatever startup opened, so only a and b take part and the caption starts bare.
    frame.GetMdiClient()->closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_EQ(Shown(frame), kProgram);
    ASSERT_TRUE(app->GetDocTemplate()->OpenDocumentFile(a));
    CSplitFrame* first = frame.MDIGetActive();
    ASSERT_TRUE(app->GetDocTemplate()->OpenDocumentFile(b));
    CSplitFrame* second = frame.MDIGetActive();
    // Two distinct windows are needed so the later steps have another report to bring to the
    // front.
    ASSERT_NE(first, second);
    QApplication::processEvents();

    // Answers the file dialog when it appears by selecting path and accepting it. answered()
    // confirms the dialog was actually shown.
    const auto saveAs = [&](int command, const QString& path) {
        const suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
            dialog.selectFile(path);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        frame.ExecuteCommand(command);
        EXPECT_TRUE(answer.answered());
        QApplication::processEvents();
    };
    // The steps run in order, each from the state the previous one left. Trace: b is renamed "检测
    // c" and then "Survey". a comes to the front, then is restored (bare caption) and maximised
    // again. Minimising a puts "Survey" in front, and restoring a brings its name back. The two
    // closes then leave "Survey" and finally nothing.
    const struct Step {
        const char* name;
        std::function<void()> run;
        QString shown;
    } steps[] = {
        {"opened last", [] {}, Named(QStringLiteral("b"))},
        {"saved as", [&] { saveAs(res::ID_FILE_SAVE_AS, box.Path(QStringLiteral("检测 c.rpt"))); },
         Named(QStringLiteral("检测 c"))},
        {"saved as a template",
         [&] {
             // Saves into the program folder's template subfolder. The window then shows "Survey",
             // the file name without its extension.
             saveAs(res::ID_SAVE_AS_TEMPLATE,
                    QDir(box.ProgramFolder()).filePath(QStringLiteral("template/Survey.rpm")));
         },
         Named(QStringLiteral("Survey"))},
        {"the other report in front", [&] { frame.GetMdiClient()->setActiveSubWindow(first); },
         Named(QStringLiteral("a"))},
        {"restored", [&] { first->showNormal(); }, kProgram},
        {"maximised again", [&] { first->showMaximized(); }, Named(QStringLiteral("a"))},
        {"minimised: the next one takes the front", [&] { first->showMinimized(); },
         Named(QStringLiteral("Survey"))},
        {"the minimised one restored", [&] { first->showNormal(); }, Named(QStringLiteral("a"))},
        {"closed: the other one in front", [&] { frame.ExecuteCommand(res::ID_FILE_CLOSE); },
         Named(QStringLiteral("Survey"))},
        {"the last one closed", [&] { frame.ExecuteCommand(res::ID_FILE_CLOSE); }, kProgram},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        // A second pass handles events posted while the first pass ran, before the caption is
        // read.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(Shown(frame).toStdString(), step.shown.toStdString());
    }
}
