// Reports named on the command line: each opens in a window of its own, in
// order, as the same files dropped on the window open; a large one opens
// once the main window has been painted, its progress over the window.
#include "view_test_support.h"

#include "events_until.h"
#include "resource_ids.h"
#include "rpt_template.h"
#include "split_frame.h"

#include "document/document_environment.h"
#include "document/rpt_doc.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

CDI_RptDoc* DocOf(QMdiSubWindow* w)
{
    auto* frame = qobject_cast<CSplitFrame*>(w);
    auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
    return view != nullptr ? view->GetDocument() : nullptr;
}

// The files of the report windows, in the order the windows were made
// (a report without a file as "").
QStringList WindowFiles(const CDI_RptApp& app)
{
    QStringList files;
    for (QMdiSubWindow* w : app.GetMainFrame()->GetMdiClient()->subWindowList(QMdiArea::CreationOrder)) {
        const CDI_RptDoc* doc = DocOf(w);
        files << (doc != nullptr ? QFileInfo(doc->GetPathName()).fileName() : QStringLiteral("?"));
    }
    return files;
}

QString ActiveFile(const CDI_RptApp& app)
{
    const CDI_RptDoc* doc = DocOf(app.GetMainFrame()->GetMdiClient()->activeSubWindow());
    return doc != nullptr ? QFileInfo(doc->GetPathName()).fileName() : QString();
}

// Reports of a few shape pages, a larger one (read on a thread of its own
// when the program reads reports of its size so), a template and a file
// that is no report, written into the sandbox by name.
struct ReportFiles {
    explicit ReportFiles(const StartupSandbox& box)
    {
        for (const auto& [name, pages] : std::map<QString, int>{
                 {QStringLiteral("a.rpt"), 1}, {QStringLiteral("b.rpt"), 2}, {QStringLiteral("模板.rpm"), 1},
                 {QStringLiteral("big.rpt"), 40}}) {
            const QString path = box.Path(name);
            written = written && WriteShapesReport(path, pages);
            paths[name] = path;
        }
        const QString broken = box.Path(QStringLiteral("broken.rpt"));
        QFile bad(broken);
        written = written && bad.open(QIODevice::WriteOnly) && bad.write(QByteArray(700, 'x')) == 700;
        paths[QStringLiteral("broken.rpt")] = broken;
        // Between the small reports and the large one.
        asideFrom = QFileInfo(paths[QStringLiteral("big.rpt")]).size();
        for (const char* small : {"a.rpt", "b.rpt", "模板.rpm", "broken.rpt"})
            written = written && QFileInfo(paths[QString::fromUtf8(small)]).size() < asideFrom;
    }
    QStringList Paths(const QStringList& names) const
    {
        QStringList out;
        for (const QString& name : names)
            out << paths.at(name);
        return out;
    }
    bool written = true;
    std::map<QString, QString> paths;
    qint64 asideFrom = 0;
};

enum class Way { kCommandLine, kDrop };

// Calls shown with the file of each report window as it is first shown
// (in a main window shown or not).
class WindowShows : public QObject {
public:
    explicit WindowShows(std::function<void(const QString&)> shown) : m_shown(std::move(shown)) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ShowToParent)
            return false;
        const CDI_RptDoc* doc = DocOf(qobject_cast<QMdiSubWindow*>(watched));
        if (doc != nullptr && !m_seen.contains(watched)) {
            m_seen << watched;
            m_shown(QFileInfo(doc->GetPathName()).fileName());
        }
        return false;
    }

private:
    std::function<void(const QString&)> m_shown;
    QList<QObject*> m_seen;
};

} // namespace

// Several reports named at once open each in a window of its own, in the
// order named, the last in front, alike on the command line and dropped on
// the window: one that cannot be read is said and the rest open; one named
// twice opens once and comes to the front; a large one (read on a thread of
// its own) keeps its place in the order.
TEST(CommandLineOpen, SeveralReportsOpenInOrderAsTheyDoWhenDropped)
{
    struct Case {
        const char* name;
        QStringList named;
        QStringList windows;
        const char* front;
        int refused;
    };
    const QString a = QStringLiteral("a.rpt");
    const QString b = QStringLiteral("b.rpt");
    const QString layout = QStringLiteral("模板.rpm");
    const QString big = QStringLiteral("big.rpt");
    const QString broken = QStringLiteral("broken.rpt");
    const Case cases[] = {
        {"two reports", {a, b}, {a, b}, "b.rpt", 0},
        {"a template among them", {b, layout, a}, {b, layout, a}, "a.rpt", 0},
        {"one that cannot be read", {a, broken, b}, {a, b}, "b.rpt", 1},
        {"one named twice", {a, b, a}, {a, b}, "a.rpt", 0},
        {"a large one between", {a, big, b}, {a, big, b}, "b.rpt", 0},
        {"a large one first", {big, a}, {big, a}, "a.rpt", 0},
    };
    for (const Case& c : cases) {
        for (const Way way : {Way::kCommandLine, Way::kDrop}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::kCommandLine ? ", command line" : ", dropped"));
            StartupSandbox box;
            const ReportFiles files(box);
            ASSERT_TRUE(files.written);
            StartupOptions options = box.Options();
            options.readAsideBytes = files.asideFrom;
            if (way == Way::kCommandLine)
                options.arguments = files.Paths(c.named);
            const std::unique_ptr<CDI_RptApp> app = box.Start(options);
            ASSERT_NE(app, nullptr);
            QStringList before;
            if (way == Way::kDrop) {
                before = WindowFiles(*app); // the new report of a plain start
                ASSERT_TRUE(DropFiles(*app->GetMainFrame(), files.Paths(c.named)));
                // The files open once the drop is over.
                ASSERT_TRUE(suite::test::ProcessEventsUntil(
                    [&] { return WindowFiles(*app).size() == before.size() + c.windows.size(); }));
            }
            QApplication::processEvents();
            EXPECT_EQ(WindowFiles(*app).mid(before.size()), c.windows) << WindowFiles(*app).join(u',').toStdString();
            EXPECT_EQ(ActiveFile(*app), QString::fromUtf8(c.front));
            EXPECT_EQ(box.Shown(doc_string::kOpenFailed), c.refused);
            if (c.refused > 0) {
                EXPECT_TRUE(box.messages.back().text.contains(broken));
            }
            app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
            QApplication::processEvents();
        }
    }
}

// Several reports opened at once, small ones too, never open one after
// another in one turn of the window: each but the one read since the start
// is read on a thread of its own while the window's events run, so that
// the window answers between them (and while each is read). Alike on the
// command line and dropped.
TEST(CommandLineOpen, SeveralReportsAreEachReadWhileTheWindowAnswers)
{
    const QString a = QStringLiteral("a.rpt");
    const QString b = QStringLiteral("b.rpt");
    const QString layout = QStringLiteral("模板.rpm");
    const QString broken = QStringLiteral("broken.rpt");
    struct Case {
        const char* name;
        QStringList named;
        QStringList windows;
    };
    const Case cases[] = {
        {"three small reports", {a, b, layout}, {a, b, layout}},
        {"one that cannot be read between", {a, broken, b}, {a, b}},
    };
    for (const Case& c : cases) {
        for (const Way way : {Way::kCommandLine, Way::kDrop}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::kCommandLine ? ", command line" : ", dropped"));
            StartupSandbox box;
            const ReportFiles files(box);
            ASSERT_TRUE(files.written);
            StartupOptions options = box.Options();
            options.readAsideBytes = files.asideFrom; // none of them is large
            if (way == Way::kCommandLine)
                options.arguments = files.Paths(c.named);
            // The window's turns, and the turn at which each report's window
            // showed.
            int turns = 0;
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&turns] { ++turns; });
            ticks.start(0);
            std::vector<int> shownAt;
            QStringList shown;
            WindowShows watch([&](const QString& file) {
                shown << file;
                shownAt.push_back(turns);
            });
            qApp->installEventFilter(&watch);
            const std::unique_ptr<CDI_RptApp> app = box.Start(options);
            ASSERT_NE(app, nullptr);
            const qsizetype before = way == Way::kDrop ? WindowFiles(*app).size() : 0;
            if (way == Way::kDrop) {
                shown.clear();
                shownAt.clear();
                ASSERT_TRUE(DropFiles(*app->GetMainFrame(), files.Paths(c.named)));
            }
            ASSERT_TRUE(suite::test::ProcessEventsUntil(
                [&] { return WindowFiles(*app).size() == before + c.windows.size(); }));
            qApp->removeEventFilter(&watch);
            ticks.stop();
            EXPECT_EQ(WindowFiles(*app).mid(before), c.windows);
            EXPECT_EQ(shown, c.windows);
            for (std::size_t i = 1; i < shownAt.size(); ++i)
                EXPECT_GT(shownAt[i], shownAt[i - 1]) << shown[qsizetype(i)].toStdString()
                                                      << " opened in the turn of the report before it";
            EXPECT_EQ(box.Shown(doc_string::kOpenFailed), c.windows.size() < c.named.size() ? 1 : 0);
            app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
            QApplication::processEvents();
        }
    }
}

// A "template|data" argument among reports makes its new report in its
// place; one whose template is not there says so and starts a new report
// there all the same.
TEST(CommandLineOpen, AFillingAmongReportsTakesItsPlace)
{
    StartupSandbox box;
    const ReportFiles files(box);
    ASSERT_TRUE(files.written);
    StartupOptions options = box.Options();
    options.arguments = files.Paths({QStringLiteral("a.rpt")}) +
                        QStringList{box.Path(QStringLiteral("nothere.rpm|data.txt"))} +
                        files.Paths({QStringLiteral("b.rpt")});
    const std::unique_ptr<CDI_RptApp> app = box.Start(options);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(WindowFiles(*app), (QStringList{QStringLiteral("a.rpt"), QString(), QStringLiteral("b.rpt")}));
    EXPECT_EQ(box.Shown(res::IDS_SELECT_TEMPLATE), 1);
    EXPECT_EQ(box.Shown(doc_string::kOpenFailed), 0);
    app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
    QApplication::processEvents();
}

// A report whose file has gone since it was opened is no other file that
// is not there: opening a missing file says so, whichever way it is named,
// and leaves the open report as it is.
TEST(CommandLineOpen, AMissingFileIsSaidWhileAnOpenReportsFileIsGone)
{
    StartupSandbox box;
    const ReportFiles files(box);
    ASSERT_TRUE(files.written);
    StartupOptions options = box.Options();
    options.arguments = files.Paths({QStringLiteral("a.rpt")});
    const std::unique_ptr<CDI_RptApp> app = box.Start(options);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(QFile::remove(files.paths.at(QStringLiteral("a.rpt"))));
    const QString gone = box.Path(QStringLiteral("gone.rpt"));
    EXPECT_FALSE(app->GetDocTemplate()->OpenDocumentFile(gone));
    ASSERT_TRUE(DropFiles(*app->GetMainFrame(), {gone}));
    QApplication::processEvents();
    EXPECT_EQ(box.Shown(doc_string::kOpenFailed), 2);
    EXPECT_EQ(WindowFiles(*app), QStringList{QStringLiteral("a.rpt")});
    app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
    QApplication::processEvents();
}

// Whether the main window had been painted when each report window and the
// progress notice first showed, and which reports its first paint showed.
struct PaintOrder : QObject {
    bool mainPainted = false;
    QStringList windowsAtFirstPaint;
    QStringList shownBeforePaint;
    QStringList shownAfterPaint;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* main = qobject_cast<CMainFrame*>(watched);
        if (e->type() == QEvent::Paint && main != nullptr && !mainPainted) {
            mainPainted = true;
            for (QMdiSubWindow* w : main->GetMdiClient()->subWindowList(QMdiArea::CreationOrder))
                windowsAtFirstPaint << (DocOf(w) != nullptr ? QFileInfo(DocOf(w)->GetPathName()).fileName() : QString());
        }
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            QString what;
            if (const CDI_RptDoc* doc = DocOf(qobject_cast<QMdiSubWindow*>(watched)))
                what = QFileInfo(doc->GetPathName()).fileName();
            else if (qobject_cast<QDialog*>(watched) != nullptr)
                what = QStringLiteral("notice");
            if (!what.isEmpty() && !shownBeforePaint.contains(what) && !shownAfterPaint.contains(what))
                (mainPainted ? shownAfterPaint : shownBeforePaint) << what;
        }
        return false;
    }
};

// A large report on the command line opens over the main window: the
// window shows and is painted first (with the small reports named before
// it, as a plain start shows them in its first paint), then the large one
// is read, its window and any progress notice over the window.
TEST(CommandLineOpen, ALargeReportOpensOverThePaintedMainWindow)
{
    struct Case {
        QStringList named;
        QStringList inFirstPaint;
    };
    const QString a = QStringLiteral("a.rpt");
    const QString b = QStringLiteral("b.rpt");
    const QString big = QStringLiteral("big.rpt");
    const Case cases[] = {
        {{big}, {}},
        {{a, big, b}, {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.join(u' ').toStdString());
        StartupSandbox box;
        const ReportFiles files(box);
        ASSERT_TRUE(files.written);
        StartupOptions options = box.Options();
        options.readAsideBytes = files.asideFrom;
        options.showMainFrame = true;
        options.arguments = files.Paths(c.named);

        PaintOrder order;
        qApp->installEventFilter(&order);
        const std::unique_ptr<CDI_RptApp> app = box.Start(options);
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(app->GetMainFrame()->isVisible());
        EXPECT_EQ(WindowFiles(*app), c.inFirstPaint) << "a large report opened before the window showed";
        ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return WindowFiles(*app).size() == c.named.size(); }));
        qApp->removeEventFilter(&order);

        EXPECT_TRUE(order.mainPainted);
        EXPECT_EQ(order.windowsAtFirstPaint, c.inFirstPaint);
        for (const QString& shown : c.inFirstPaint)
            EXPECT_TRUE(order.shownBeforePaint.contains(shown)) << shown.toStdString();
        EXPECT_TRUE(order.shownAfterPaint.contains(big)) << order.shownBeforePaint.join(u',').toStdString();
        EXPECT_FALSE(order.shownBeforePaint.contains(QStringLiteral("notice")));
        EXPECT_EQ(WindowFiles(*app), c.named);
        EXPECT_EQ(ActiveFile(*app), c.named.last());
        EXPECT_EQ(box.Shown(doc_string::kOpenFailed), 0);
        app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
        QApplication::processEvents();
    }
}
