// What the main window shows of the report in front (the caption, the page
// list, the zoom marks, the status panes, the Window menu's mark) is that
// report's, whichever way it came to the front.
#include "answer_when_shown.h"
#include "events_until.h"
#include "test_support.h"
#include "view_test_support.h"

#include "mdi_window_list.h"
#include "resource_ids.h"
#include "split_frame.h"

#include "document/document_environment.h"
#include "skin/color_status_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace front_shown {

// The five zoom commands have consecutive ids from kZoom200, and the command at kZoom200 + i
// stands for kZoomSteps[i]; for example kZoom200 + 3 is the 0.75f step, so a report at 75 % must
// check only that one.
constexpr int kZoom200 = 32931; // the fixed zoom steps, 200 % to 50 %
constexpr float kZoomSteps[] = {2.0f, 1.5f, 1.0f, 0.75f, 0.5f};

// Runs the event loop for 30 ms, so activation changes, deferred deletes and queued updates reach
// the window before anything is checked.
void Settle() { QTest::qWait(30); }

// Reports told apart by everything the window shows of them: "a" of one
// page at 200 %, "b" of three pages on its second at 50 % and locked, "c"
// of two pages at 75 %; the blank report of the start stays.
struct Reports {
    // Any failure below returns early with ready left false, and each test asserts ready before
    // using frames.
    Reports()
    {
        if (f.app == nullptr)
            return;
        // The main window is sized and shown before any report opens, so the reports open into a
        // visible MDI area.
        f.Frame()->resize(1000, 700);
        f.Frame()->show();
        struct Made {
            const char* name;
            int pages;
            int current;
            float zoom;
            bool locked;
        };
        // Each opened report becomes the active subwindow, so frames holds a, b and c in that
        // order and c ends in front; the start's blank report stays first in the area's list.
        for (const Made m : {Made{"a", 1, 0, 2.0f, false}, Made{"b", 3, 1, 0.5f, true}, Made{"c", 2, 0, 0.75f, false}}) {
            const QString path = f.box.Path(QString::fromLatin1(m.name) + QStringLiteral(".rpt"));
            // A failed write or open returns at once, which leaves frames short of three and ready
            // false.
            CDI_RptView* view = WriteShapesReport(path, m.pages) ? f.Open(path) : nullptr;
            if (view == nullptr)
                return;
            // Zoom, lock and current page are set after opening, so each report differs from the
            // others in every pane the checks read.
            view->m_fZoom = m.zoom;
            view->GetDocument()->SetLocked(m.locked);
            view->GetDocument()->SetCurPage(m.current);
            paths.push_back(path);
            // Right after Open, the active subwindow is taken to be the frame of the report just
            // opened.
            frames.push_back(f.Frame()->MDIGetActive());
        }
        Settle();
        ready = frames.size() == 3;
    }

    CMainFrame* Frame() const { return f.Frame(); }
    QMdiArea* Area() const { return f.Frame()->GetMdiClient(); }

    ViewFixture f;
    std::vector<QString> paths;
    std::vector<CSplitFrame*> frames;
    bool ready = false;
};

// Finds the Window menu by looking for the top-level menu that holds the Cascade command's action;
// it returns null if no menu holds it.
QMenu* WindowMenu(CMainFrame* frame)
{
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() != nullptr && top->menu()->actions().contains(frame->GetCommandAction(res::ID_WINDOW_CASCADE)))
            return top->menu();
    return nullptr;
}

// Checks each thing the window shows against the front report's own state.
void ExpectShowsFront(CMainFrame* frame)
{
    CSplitFrame* front = frame->MDIGetActive();
    ASSERT_NE(front, nullptr);
    auto* view = qobject_cast<CDI_RptView*>(front->GetActiveView());
    ASSERT_NE(view, nullptr);
    const CDI_RptDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    // Command states are refreshed here, so the zoom marks and page list reflect the current front
    // report rather than waiting for an idle update.
    frame->UpdateCommandUI();
    SCOPED_TRACE("front: " + doc->GetTitle().toStdString());

    EXPECT_EQ(front->windowTitle(), doc->GetTitle());
    // The program's name is the caption before " - ["; for example "Prog - [b]" gives "Prog". A
    // maximised report adds " - [title]" to that name, while a normal one leaves the name alone.
    const QString program = frame->windowTitle().section(QStringLiteral(" - ["), 0, 0);
    EXPECT_EQ(frame->windowTitle(),
              front->isMaximized() ? program + QStringLiteral(" - [") + doc->GetTitle() + QLatin1Char(']') : program);

    const QComboBox* pages = frame->GetPageCombo();
    ASSERT_NE(pages, nullptr);
    // This is an ASSERT rather than an EXPECT, so the loop below never reads past the combo's
    // entries.
    ASSERT_EQ(pages->count(), doc->GetPageCount());
    EXPECT_EQ(pages->currentIndex(), doc->GetCurPage());
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_TRUE(pages->itemText(i).endsWith(QStringLiteral("--") + doc->GetPageTitle(i))) << pages->itemText(i).toStdString();

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame->GetCommandAction(kZoom200 + i)->isChecked(), view->m_fZoom == kZoomSteps[i]) << "zoom step " << i;

    const CColorStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    // Nothing is selected in any of the reports: the number pane reads
    // "None"; the lock pane shows while the report is locked.
    ASSERT_TRUE(view->GetSelection().empty());
    // Panes are found by their ids, not by their positions, so the bar's layout can change without
    // breaking this check.
    for (int i = 0; i < bar->GetCount(); ++i) {
        if (bar->GetItemID(i) == res::ID_INDICATOR_NONE) {
            EXPECT_EQ(bar->GetPaneText(i), QStringLiteral("None"));
        } else if (bar->GetItemID(i) == res::ID_INDICATOR_LOCKED) {
            // The lock pane is enabled exactly when the document is locked; b is the only locked
            // report, so only b shows it.
            EXPECT_EQ((bar->GetPaneStyle(i) & SBPS_DISABLED) == 0, doc->IsLocked());
        }
    }

    QMenu* menu = WindowMenu(frame);
    ASSERT_NE(menu, nullptr);
    // Emitting aboutToShow lets the window list rebuild its entries before they are read, as
    // opening the menu would.
    emit menu->aboutToShow();
    int checked = 0;
    for (QAction* entry : frame->GetWindowList()->Entries()) {
        if (entry->isChecked()) {
            ++checked;
            EXPECT_TRUE(entry->text().endsWith(doc->GetTitle())) << entry->text().toStdString();
        }
    }
    // Exactly one entry may carry the mark, and it must be the front report's.
    EXPECT_EQ(checked, 1);
}

// With no report in front: the program's name alone, empty lists, no mark.
void ExpectShowsNone(CMainFrame* frame)
{
    // This is asserted first, so the checks below never run while a report is still active.
    ASSERT_EQ(frame->MDIGetActive(), nullptr);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral(" - [")));
    EXPECT_EQ(frame->GetPageCombo()->count(), 0);
    EXPECT_FALSE(frame->GetPageCombo()->isEnabled());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(frame->GetCommandAction(kZoom200 + i)->isEnabled()) << "zoom step " << i;
    QMenu* menu = WindowMenu(frame);
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    for (QAction* entry : frame->GetWindowList()->Entries())
        EXPECT_FALSE(entry->isChecked()) << entry->text().toStdString();
}

// Each Way is one route that changes which report is in front, paired with the subwindow expected
// in front afterwards.
struct Way {
    const char* name;
    // Changes the report in front (c, maximised, with the start's blank
    // report, a and b behind).
    std::function<void(Reports&)> go;
    // The report in front afterwards; null: none.
    std::function<QMdiSubWindow*(Reports&)> front;
};

// subWindowList() keeps creation order by default, so back() is the newest subwindow and front()
// is the start's blank report.
QMdiSubWindow* Last(Reports& r) { return r.Area()->subWindowList().back(); }
QMdiSubWindow* Blank(Reports& r) { return r.Area()->subWindowList().front(); }
// The index is captured by value, and r.frames[i] is a, b or c for i of 0, 1 or 2.
std::function<QMdiSubWindow*(Reports&)> Frame(int i)
{
    return [i](Reports& r) -> QMdiSubWindow* { return r.frames[std::size_t(i)]; };
}
QMdiSubWindow* None(Reports&) { return nullptr; }

// Each other subwindow is made active before it is minimised, so the routine minimises the front
// report each time; c is left until the end, then closed or minimised.
void MinimiseAll(Reports& r, bool closeC)
{
    for (QMdiSubWindow* w : r.Area()->subWindowList()) {
        if (w == r.frames[2])
            continue;
        r.Area()->setActiveSubWindow(w);
        Settle();
        w->showMinimized();
        Settle();
    }
    if (closeC)
        r.frames[2]->close();
    else
        r.frames[2]->showMinimized();
}

// The list is built once on the first call, and each entry receives a fresh Reports from the test.
const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"File > New", [](Reports& r) { r.Frame()->ExecuteCommand(res::ID_FILE_NEW); }, Last},
        {"File > Open of a",
         [](Reports& r) {
             // The dialog handler picks a's path and accepts it; answered() then shows that the
             // dialog did appear.
             const suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
                 dialog.selectFile(r.paths[0]);
                 QMetaObject::invokeMethod(&dialog, "accept");
             });
             r.Frame()->ExecuteCommand(res::ID_FILE_OPEN);
             EXPECT_TRUE(answer.answered());
         },
         Frame(0)},
        {"the recent list's b", [](Reports& r) { r.Frame()->ExecuteCommand(res::ID_FILE_MRU_FILE1 + 1); }, Frame(1)},
        {"a dropped", [](Reports& r) { EXPECT_TRUE(DropFiles(*r.Frame(), {r.paths[0]})); }, Frame(0)},
        {"the Window menu's b",
         [](Reports& r) {
             QMenu* menu = WindowMenu(r.Frame());
             ASSERT_NE(menu, nullptr);
             emit menu->aboutToShow();
             // Only b's entry ends in 'b', so triggering every match triggers just b.
             for (QAction* entry : r.Frame()->GetWindowList()->Entries())
                 if (entry->text().endsWith(QLatin1Char('b')))
                     entry->trigger();
         },
         Frame(1)},
        {"Ctrl+Tab",
         [](Reports& r) {
             // The key goes to the focused widget, as a real key press would, and falls back to
             // the main window when nothing has focus.
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus != nullptr ? focus : r.Frame(), Qt::Key_Tab, Qt::ControlModifier);
         },
         Blank},
        {"Ctrl+Shift+Tab",
         [](Reports& r) {
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus != nullptr ? focus : r.Frame(), Qt::Key_Backtab,
                             Qt::ControlModifier | Qt::ShiftModifier);
         },
         Frame(1)},
        {"c closed", [](Reports& r) { r.frames[2]->close(); }, Frame(1)},
        {"c closed by File > Close", [](Reports& r) { r.Frame()->ExecuteCommand(res::ID_FILE_CLOSE); }, Frame(1)},
        {"c minimised", [](Reports& r) { r.frames[2]->showMinimized(); }, Frame(1)},
        {"b minimised and restored",
         [](Reports& r) {
             // b is brought to the front first, so minimising it and then restoring it acts on the
             // front report.
             r.Area()->setActiveSubWindow(r.frames[1]);
             Settle();
             r.frames[1]->showMinimized();
             Settle();
             r.frames[1]->showNormal();
         },
         Frame(1)},
        {"c restored", [](Reports& r) { r.frames[2]->showNormal(); }, Frame(2)},
        {"cascaded", [](Reports& r) { r.Frame()->ExecuteCommand(res::ID_WINDOW_CASCADE); }, Frame(2)},
        {"tiled", [](Reports& r) { r.Frame()->ExecuteCommand(res::ID_WINDOW_TILE_HORZ); }, Frame(2)},
        {"every report minimised", [](Reports& r) { MinimiseAll(r, false); }, None},
        {"c closed, the others minimised", [](Reports& r) { MinimiseAll(r, true); }, None},
    };
    return ways;
}

} // namespace front_shown

TEST(FrontReportShown, TheWindowShowsTheReportInFrontWhicheverWayItCame)
{
    using namespace front_shown;
    // Each way gets a fresh set of reports, so every way starts from c maximised in front.
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        Reports r;
        ASSERT_TRUE(r.ready);
        // c must be in front and shown correctly before the change, so a later failure points at
        // the way itself.
        ASSERT_EQ(r.Frame()->MDIGetActive(), r.frames[2]);
        ExpectShowsFront(r.Frame());
        way.go(r);
        Settle();
        // Deferred deletes are flushed here, so a closed frame is really gone before the front is
        // read.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
        QMdiSubWindow* front = way.front(r);
        EXPECT_EQ(r.Frame()->MDIGetActive(), front);
        if (front != nullptr)
            ExpectShowsFront(r.Frame());
        else
            ExpectShowsNone(r.Frame());
    }
}

// Cycling the reports with Ctrl+Tab reaches each shown report in turn and
// passes a minimised one by: it stays minimised, and a shown report stays
// in front with the window showing it.
TEST(FrontReportShown, CtrlTabPassesMinimisedReportsBy)
{
    using namespace front_shown;
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        Reports r;
        ASSERT_TRUE(r.ready);
        // In the normal case each report is activated and un-maximised in turn, so none stays
        // maximised.
        if (!maximised) {
            for (CSplitFrame* frame : r.frames) {
                r.Area()->setActiveSubWindow(frame);
                frame->showNormal();
                Settle();
            }
        }
        // b is minimised while it is in front, and then c is brought back, so the cycle starts
        // from c with b minimised.
        r.Area()->setActiveSubWindow(r.frames[1]);
        Settle();
        r.frames[1]->showMinimized();
        Settle();
        r.Area()->setActiveSubWindow(r.frames[2]);
        Settle();
        // Ctrl+Tab six times with Ctrl held, then Ctrl+Shift+Tab three
        // times: twice round the three shown reports and back.
        std::vector<QMdiSubWindow*> seen;
        for (int step = 0; step < 9; ++step) {
            SCOPED_TRACE(step);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : r.Frame(), Qt::Key_Tab,
                            step < 6 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            Settle();
            EXPECT_TRUE(r.frames[1]->isMinimized());
            CSplitFrame* front = r.Frame()->MDIGetActive();
            ASSERT_NE(front, nullptr);
            EXPECT_EQ(front->isMaximized(), maximised);
            seen.push_back(front);
            ExpectShowsFront(r.Frame());
        }
        // The shown reports (the start's blank one, a and c) in turn, from
        // c round; then back the other way.
        QMdiSubWindow* const blank = r.Area()->subWindowList().front();
        // Starting from c the cycle goes blank, a, c, then repeats; after that the backward steps
        // from c give a, blank, c, and b never appears.
        const std::vector<QMdiSubWindow*> expected = {blank, r.frames[0], r.frames[2], blank,        r.frames[0],
                                                      r.frames[2], r.frames[0], blank,   r.frames[2]};
        EXPECT_EQ(seen, expected);
    }
}

// The reports a start opens: the new report of a plain start, those the
// command line names (opened at once or read aside), one restored from the
// copy an ended session kept. The window shows the report in front once
// they are all open.
TEST(FrontReportShown, TheWindowShowsTheReportInFrontAfterTheStart)
{
    using namespace front_shown;
    struct Start {
        const char* name;
        std::function<void(StartupSandbox&, StartupOptions&)> before;
        int windows;
        QString front; // its title
    };
    // The hook writes r1 to r3 with one, two and three pages, names them on the command line and
    // sets readAsideBytes to asideFrom; the rows below pass 1 << 30 and 1.
    const auto commandLine = [](qint64 asideFrom) {
        return [asideFrom](StartupSandbox& box, StartupOptions& options) {
            QStringList paths;
            for (int i = 0; i < 3; ++i) {
                const QString path = box.Path(QStringLiteral("r%1.rpt").arg(i + 1));
                ASSERT_TRUE(WriteShapesReport(path, i + 1));
                paths << path;
            }
            options.arguments = paths;
            options.readAsideBytes = asideFrom;
        };
    };
    const Start starts[] = {
        {"a plain start", [](StartupSandbox&, StartupOptions&) {}, 1, QStringLiteral("Report1")},
        {"three reports on the command line", commandLine(qint64(1) << 30), 3, QStringLiteral("r3")},
        {"three reports on the command line, read aside", commandLine(1), 3, QStringLiteral("r3")},
        {"a recovery copy",
         [](StartupSandbox& box, StartupOptions&) {
             // The kept copy is titled Survey and has three pages with the third one current, so a
             // restored report can be told apart from a new one.
             DocumentEnvironment env;
             CDI_RptDoc doc(&env);
             ASSERT_TRUE(doc.OnNewDocument());
             doc.SetTitle(QStringLiteral("Survey"));
             doc.InsertPage(1, QStringLiteral("二"));
             doc.InsertPage(2, QStringLiteral("三"));
             doc.SetCurPage(2);
             ASSERT_TRUE(box.KeepRecoveryCopy(doc));
         },
         1, QStringLiteral("Survey")},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        StartupSandbox box;
        StartupOptions options = box.Options();
        start.before(box, options);
        // An ASSERT inside the hook returns only from the hook, so its fatal failure is checked
        // here.
        if (HasFatalFailure())
            return;
        const std::unique_ptr<CDI_RptApp> app = box.Start(options);
        ASSERT_NE(app, nullptr);
        CMainFrame* frame = app->GetMainFrame();
        frame->show();
        // The wait ends once every expected report window has opened, since reports may open after
        // the start returns.
        ASSERT_TRUE(suite::test::ProcessEventsUntil(
            [&] { return frame->GetMdiClient()->subWindowList().size() == start.windows; }));
        Settle();
        ASSERT_NE(frame->MDIGetActive(), nullptr);
        EXPECT_EQ(frame->MDIGetActive()->windowTitle(), start.front);
        ExpectShowsFront(frame);
        // Modified flags are cleared, so no report is left marked modified when app is destroyed
        // at the end of the iteration.
        for (QMdiSubWindow* w : frame->GetMdiClient()->subWindowList()) {
            if (auto* view = qobject_cast<CDI_RptView*>(static_cast<CSplitFrame*>(w)->GetActiveView()))
                view->GetDocument()->SetModifiedFlag(false);
        }
    }
}
