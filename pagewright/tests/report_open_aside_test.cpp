// Reports opened while the window answers (read on a thread of their own)
// against the same reports opened at once: the same objects, records,
// pages, program settings and recent files, and the same refusals.
#include "every_object_report.h"
#include "view_test_support.h"

#include "report_open_marks.h"
#include "resource_ids.h"
#include "split_frame.h"

#include "skin/skin_scroll_bar.h"

#include "document/page_render.h"
#include "document/report_reading.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>

namespace {

// A started program whose every report opens aside (read on a thread of its
// own), or none does.
struct OpeningProgram {
    // With arguments, the program is started with that command line.
    explicit OpeningProgram(bool aside, const QStringList& arguments = {})
    {
        StartupOptions options = box.Options();
        options.readAsideBytes = aside ? 0 : std::numeric_limits<qint64>::max();
        options.arguments = arguments;
        app = box.Start(options);
        if (app != nullptr) {
            app->GetMainFrame()->resize(1200, 900);
            app->GetMainFrame()->show();
            QApplication::processEvents();
        }
    }
    ~OpeningProgram()
    {
        if (app != nullptr) {
            app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
            QApplication::processEvents();
            app->ExitInstance();
        }
    }
    int Windows() const { return int(app->GetMainFrame()->GetMdiClient()->subWindowList().size()); }
    CDI_RptDoc* Last() const
    {
        const QList<QMdiSubWindow*> windows = app->GetMainFrame()->GetMdiClient()->subWindowList();
        auto* frame = windows.isEmpty() ? nullptr : qobject_cast<CSplitFrame*>(windows.last());
        auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
        return view != nullptr ? view->GetDocument() : nullptr;
    }

    StartupSandbox box;
    std::unique_ptr<CDI_RptApp> app;
};

QByteArray DumpOf(const CDI_RptDoc& doc)
{
    QJsonArray objects;
    for (const CDrawObj* obj : doc.GetObjects()) {
        QJsonObject one;
        one[QStringLiteral("class")] = QString::fromLatin1(
            obj->GetRuntimeClass().archive.name.data(), qsizetype(obj->GetRuntimeClass().archive.name.size()));
        obj->Dump(one);
        objects.append(one);
    }
    return QJsonDocument(objects).toJson(QJsonDocument::Compact);
}

struct Opened {
    QByteArray contents;
    QByteArray dump;
    QStringList titles;
    QStringList combo; // the main window's page list
    std::vector<QImage> pages;
    int unit = -1;
    QStringList recent;
    bool modified = true;
    int undo = -1;
    // The report's window as the user sees it once its pictures are in.
    QImage window;
    bool maximisedInFront = false;
    bool viewHasFocus = false; // the main window's focus is in the page
    bool viewUpdates = false;
    QList<int> bars; // range and position of each scroll bar
};

// What the program's last report window holds.
Opened OpenedOf(OpeningProgram& program)
{
    Opened opened;
    CDI_RptDoc* doc = program.Last();
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr)
        return opened;
    opened.contents = doc->StoreContents();
    opened.dump = DumpOf(*doc);
    for (int p = 0; p < doc->GetPageCount(); ++p) {
        opened.titles << doc->GetPageTitle(p);
        opened.pages.push_back(RenderPageImage(*doc, p, 1.0));
    }
    const QComboBox* pages = program.app->GetMainFrame()->GetPageCombo();
    for (int i = 0; pages != nullptr && i < pages->count(); ++i)
        opened.combo << pages->itemText(i);
    opened.unit = program.app->tempetype;
    opened.recent = program.app->m_recentFiles.Files();
    opened.modified = doc->IsModified();
    opened.undo = doc->GetUndoCount();
    QMdiArea* area = program.app->GetMainFrame()->GetMdiClient();
    auto* frame = qobject_cast<CSplitFrame*>(area->subWindowList().last());
    auto* view = qobject_cast<CDI_RptView*>(frame->GetActiveView());
    for (int turns = 0; view->PicturesComing() && turns < 100000; ++turns)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(view->PicturesComing());
    opened.window = frame->grab().toImage();
    opened.maximisedInFront = frame->isVisible() && frame->isMaximized() && area->activeSubWindow() == frame;
    opened.viewHasFocus = program.app->GetMainFrame()->focusWidget() == view;
    opened.viewUpdates = view->updatesEnabled();
    for (int which : {0, 1}) {
        const CSkinScrollBar* bar = frame->GetScrollBar(which);
        opened.bars << bar->minimum() << bar->maximum() << bar->value() << int(bar->isEnabled());
    }
    return opened;
}

Opened OpenIn(OpeningProgram& program, const QString& path)
{
    EXPECT_TRUE(program.app->OpenReport(path));
    QApplication::processEvents();
    return OpenedOf(program);
}

void ExpectSameOpen(const Opened& aside, const Opened& atOnce, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    EXPECT_EQ(aside.contents, atOnce.contents) << "the records as a save writes them";
    EXPECT_EQ(aside.dump, atOnce.dump);
    EXPECT_EQ(aside.titles, atOnce.titles);
    EXPECT_EQ(aside.combo, atOnce.combo);
    ASSERT_EQ(aside.pages.size(), atOnce.pages.size());
    for (std::size_t p = 0; p < aside.pages.size(); ++p)
        EXPECT_TRUE(aside.pages[p] == atOnce.pages[p]) << "page " << p + 1;
    EXPECT_EQ(aside.unit, atOnce.unit);
    EXPECT_EQ(aside.recent, atOnce.recent);
    EXPECT_FALSE(aside.modified);
    EXPECT_EQ(aside.undo, 0);
    EXPECT_TRUE(aside.window == atOnce.window) << "the report's window";
    EXPECT_TRUE(aside.maximisedInFront);
    EXPECT_TRUE(atOnce.maximisedInFront);
    EXPECT_TRUE(aside.viewHasFocus);
    EXPECT_TRUE(atOnce.viewHasFocus);
    EXPECT_TRUE(aside.viewUpdates);
    EXPECT_EQ(aside.bars, atOnce.bars);
}

// The report of every object class, a report of many shape pages, and the
// every-class report saved in degrees Fahrenheit while the program shows
// Celsius (its read changes the program's unit, and so every image already
// read is measured anew), written into dir; empty when one was not written.
QStringList ReportsToOpen(const QTemporaryDir& dir)
{
    QString every, fahrenheit;
    {
        ViewFixture f;
        if (f.app == nullptr)
            return {};
        const EveryObjectReport report(f, dir);
        every = report.path;
        f.Doc()->Environment().SetTempUnit(1);
        report.image->RecomputeAll();
        fahrenheit = dir.filePath(QStringLiteral("fahrenheit.rpt"));
        const bool saved = f.Doc()->OnSaveDocument(fahrenheit);
        f.Doc()->Environment().SetTempUnit(0);
        if (!saved)
            return {};
    }
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    if (!WriteShapesReport(shapes, 12))
        return {};
    return {every, shapes, fahrenheit};
}

// The report as a program without one opens it at once.
Opened OpenedAtOnce(const QString& path)
{
    OpeningProgram atOnce(false);
    EXPECT_NE(atOnce.app, nullptr);
    return atOnce.app != nullptr ? OpenIn(atOnce, path) : Opened();
}

// Reports that cannot be read: an object of an unknown class (the objects
// are read, then one is refused), a file cut short, and no report at all;
// the bytes of each, made from a report written into dir.
std::vector<std::pair<const char*, QByteArray>> UnreadableReports(const QTemporaryDir& dir)
{
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    if (!WriteShapesReport(shapes, 4))
        return {};
    QFile file(shapes);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray whole = file.readAll();
    QByteArray damaged = whole;
    const qsizetype contents = damaged.indexOf(QByteArray("CDrawRect"));
    if (contents <= 0)
        return {};
    damaged[contents + 1] = 'X';
    return {
        {"an object of an unknown class", damaged},
        {"cut short", whole.left(whole.size() / 2)},
        {"no compound file", QByteArray("not a report at all")},
    };
}

// What the program shows of an open at once that fails: its message.
QString RefusalAtOnce(const QString& path)
{
    OpeningProgram atOnce(false);
    EXPECT_NE(atOnce.app, nullptr);
    if (atOnce.app == nullptr)
        return {};
    EXPECT_FALSE(atOnce.app->OpenReport(path));
    EXPECT_EQ(atOnce.box.Shown(61600), 1);
    return atOnce.box.messages.empty() ? QString() : atOnce.box.messages.back().text;
}

// The ways a report is read aside: opened in a started program (read
// aside whatever its size), and named on the command line (read while the
// main window is built).
enum class Aside { kOpened, kCommandLine };
constexpr Aside kAsideWays[] = {Aside::kOpened, Aside::kCommandLine};

struct AsideOpen {
    std::unique_ptr<OpeningProgram> program;
    bool opened = false;
    int windowsBefore = 0; // the report windows before the open
};

AsideOpen OpenAside(Aside way, const QString& path)
{
    AsideOpen open;
    if (way == Aside::kCommandLine) {
        open.program = std::make_unique<OpeningProgram>(false, QStringList{path});
        open.opened = open.program->app != nullptr && open.program->Windows() == 1;
        return open;
    }
    open.program = std::make_unique<OpeningProgram>(true);
    if (open.program->app == nullptr)
        return open;
    open.windowsBefore = open.program->Windows();
    open.opened = open.program->app->OpenReport(path);
    QApplication::processEvents();
    return open;
}

const char* NameOf(Aside way) { return way == Aside::kOpened ? "opened" : "on the command line"; }

} // namespace

// Each report opened aside, either way, is what the open at once gives.
TEST(ReportOpenAside, GivesWhatTheOpenAtOnceGives)
{
    QTemporaryDir dir;
    const QStringList reports = ReportsToOpen(dir);
    ASSERT_EQ(reports.size(), 3);
    for (const QString& path : reports) {
        const Opened expected = OpenedAtOnce(path);
        for (const Aside way : kAsideWays) {
            SCOPED_TRACE(NameOf(way));
            const AsideOpen aside = OpenAside(way, path);
            ASSERT_NE(aside.program->app, nullptr);
            EXPECT_TRUE(aside.opened);
            ExpectSameOpen(OpenedOf(*aside.program), expected, path);
            EXPECT_TRUE(aside.program->box.messages.empty());
        }
    }
}

// Reports that cannot be read, opened aside either way: the message the
// open at once shows, once, no window left, and the file is not among the
// recent files.
TEST(ReportOpenAside, RefusesWhatTheOpenAtOnceRefuses)
{
    QTemporaryDir dir;
    const auto cases = UnreadableReports(dir);
    ASSERT_EQ(cases.size(), 3u);
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath(QStringLiteral("bad.rpt"));
        ASSERT_TRUE(WriteFile(path, bytes));
        const QString expected = RefusalAtOnce(path);
        ASSERT_FALSE(expected.isEmpty());
        for (const Aside way : kAsideWays) {
            SCOPED_TRACE(NameOf(way));
            const AsideOpen aside = OpenAside(way, path);
            OpeningProgram& program = *aside.program;
            ASSERT_NE(program.app, nullptr);
            EXPECT_FALSE(aside.opened);
            EXPECT_EQ(program.Windows(), aside.windowsBefore) << "no window is left";
            ASSERT_EQ(program.box.Shown(61600), 1);
            EXPECT_EQ(program.box.messages.back().text, expected);
            EXPECT_FALSE(program.app->m_recentFiles.Files().contains(path));
        }
    }
}

// A report on the command line that another instance has open is asked
// about before it opens, as any open asks, though it was read meanwhile:
// answered no, the program starts without it; answered yes, it opens.
TEST(ReportOpenAside, AReportOnTheCommandLineHeldElsewhereIsAskedAboutFirst)
{
    QTemporaryDir dir;
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    ASSERT_TRUE(WriteShapesReport(shapes, 3));
    const Opened expected = OpenedAtOnce(shapes);
    for (const int answer : {IDNO_ANSWER, IDYES_ANSWER}) {
        SCOPED_TRACE(answer == IDNO_ANSWER ? "no" : "yes");
        StartupSandbox box;
        const ReportOpenMarks otherInstance(box.StateFolder());
        const std::shared_ptr<void> held = otherInstance.Claim(shapes);
        ASSERT_NE(held, nullptr);
        SetMessageBoxHook([&box, answer](const MessageBoxRequest& request) {
            box.messages.push_back(request);
            return request.stringId == res::IDS_OPEN_ELSEWHERE ? answer : IDOK_ANSWER;
        });
        StartupOptions options = box.Options();
        options.arguments = {shapes};
        std::unique_ptr<CDI_RptApp> app = box.Start(options);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(box.Shown(res::IDS_OPEN_ELSEWHERE), 1);
        const QList<QMdiSubWindow*> windows = app->GetMainFrame()->GetMdiClient()->subWindowList();
        if (answer == IDNO_ANSWER) {
            EXPECT_TRUE(windows.isEmpty());
        } else {
            ASSERT_EQ(windows.size(), 1);
            auto* frame = qobject_cast<CSplitFrame*>(windows.first());
            auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->GetDocument()->StoreContents(), expected.contents);
        }
        app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
        QApplication::processEvents();
        app->ExitInstance();
    }
}

namespace {

// Counts the main window's paints (each a turn of the event loop of its
// own) and notes how many had begun when the report at path showed its
// window and when its page was first painted.
class PaintTurns : public QObject {
public:
    PaintTurns(QWidget* mainWindow, QString path) : m_main(mainWindow), m_path(std::move(path))
    {
        qApp->installEventFilter(this);
    }
    ~PaintTurns() override { qApp->removeEventFilter(this); }
    PaintTurns(const PaintTurns&) = delete;
    PaintTurns& operator=(const PaintTurns&) = delete;

    int paints = 0;
    int frameShown = -1;
    int pagePainted = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched == m_main)
            ++paints;
        if (event->type() == QEvent::Show && frameShown < 0) {
            auto* frame = qobject_cast<CSplitFrame*>(watched);
            if (frame != nullptr && Ours(qobject_cast<CDI_RptView*>(frame->GetActiveView())))
                frameShown = paints;
        }
        if (event->type() == QEvent::Paint && pagePainted < 0 && Ours(qobject_cast<CDI_RptView*>(watched)))
            pagePainted = paints;
        return false;
    }

private:
    bool Ours(const CDI_RptView* view) const
    {
        return view != nullptr && view->GetDocument() != nullptr && view->GetDocument()->GetPathName() == m_path;
    }
    QWidget* m_main;
    QString m_path;
};

} // namespace

// A report opened aside shows its window over turns of its own: the frame
// and the program's bars are painted first, the page in a later paint, so
// that no one turn carries both (opened at once, the two come in one).
TEST(ReportOpenAside, ThePageIsPaintedAfterItsWindow)
{
    QTemporaryDir dir;
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    ASSERT_TRUE(WriteShapesReport(shapes, 3));
    for (const bool aside : {false, true}) {
        SCOPED_TRACE(aside ? "aside" : "at once");
        OpeningProgram program(aside);
        ASSERT_NE(program.app, nullptr);
        PaintTurns turns(program.app->GetMainFrame(), QFileInfo(shapes).absoluteFilePath());
        ASSERT_TRUE(program.app->OpenReport(QFileInfo(shapes).absoluteFilePath()));
        for (int i = 0; i < 1000 && turns.pagePainted < 0; ++i)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_GE(turns.frameShown, 0);
        ASSERT_GE(turns.pagePainted, 0);
        if (aside)
            EXPECT_GT(turns.pagePainted - turns.frameShown, 1);
        else
            EXPECT_EQ(turns.pagePainted - turns.frameShown, 1);
    }
}

// A read cancelled before its first object leaves the document as it was
// and says nothing; one cancelled after it ended changes nothing.
TEST(ReportOpenAside, ACancelledReadLeavesTheDocument)
{
    QTemporaryDir dir;
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    ASSERT_TRUE(WriteShapesReport(shapes, 3));
    EnsureQApplication();

    CDI_RptDoc cancelled;
    {
        ReportReading read(cancelled, shapes, [] {});
        read.Cancel();
        read.Start();
        EXPECT_FALSE(read.Finish());
    }
    EXPECT_TRUE(cancelled.GetObjects().empty());
    EXPECT_TRUE(cancelled.GetLastError().isEmpty());

    CDI_RptDoc whole, atOnce;
    ASSERT_TRUE(atOnce.OnOpenDocument(shapes));
    {
        ReportReading read(whole, shapes, [] {});
        read.Start();
        while (!read.Ended()) {
            read.TakeRead();
            std::this_thread::yield();
        }
        read.Cancel();
        EXPECT_TRUE(read.Finish());
    }
    EXPECT_EQ(whole.StoreContents(), atOnce.StoreContents());
}
