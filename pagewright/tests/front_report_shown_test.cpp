// What the main window shows of the report in front (the caption, the page
// list, the zoom marks, the status panes, the Window menu's mark) is that
// report's, whichever way it came to the front.
#include "answer_when_shown.h"
#include "view_test_support.h"

#include "mdi_window_list.h"
#include "resource_ids.h"
#include "split_frame.h"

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

constexpr int kZoom200 = 32931; // the fixed zoom steps, 200 % to 50 %
constexpr float kZoomSteps[] = {2.0f, 1.5f, 1.0f, 0.75f, 0.5f};

void Settle() { QTest::qWait(30); }

// Reports told apart by everything the window shows of them: "a" of one
// page at 200 %, "b" of three pages on its second at 50 %, "c" of two
// pages at 75 %; the blank report of the start stays.
struct Reports {
    Reports()
    {
        if (f.app == nullptr)
            return;
        f.Frame()->resize(1000, 700);
        f.Frame()->show();
        struct Made {
            const char* name;
            int pages;
            int current;
            float zoom;
        };
        for (const Made m : {Made{"a", 1, 0, 2.0f}, Made{"b", 3, 1, 0.5f}, Made{"c", 2, 0, 0.75f}}) {
            const QString path = f.box.Path(QString::fromLatin1(m.name) + QStringLiteral(".rpt"));
            CDI_RptView* view = WriteShapesReport(path, m.pages) ? f.Open(path) : nullptr;
            if (view == nullptr)
                return;
            view->m_fZoom = m.zoom;
            view->GetDocument()->SetCurPage(m.current);
            paths.push_back(path);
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

QMenu* WindowMenu(CMainFrame* frame)
{
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() != nullptr && top->menu()->actions().contains(frame->GetCommandAction(res::ID_WINDOW_CASCADE)))
            return top->menu();
    return nullptr;
}

// Checks each thing the window shows against the front report's own state.
void ExpectShowsFront(Reports& r)
{
    CMainFrame* frame = r.Frame();
    CSplitFrame* front = frame->MDIGetActive();
    ASSERT_NE(front, nullptr);
    auto* view = qobject_cast<CDI_RptView*>(front->GetActiveView());
    ASSERT_NE(view, nullptr);
    const CDI_RptDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    frame->UpdateCommandUI();
    SCOPED_TRACE("front: " + doc->GetTitle().toStdString());

    EXPECT_EQ(front->windowTitle(), doc->GetTitle());
    const QString program = frame->windowTitle().section(QStringLiteral(" - ["), 0, 0);
    EXPECT_EQ(frame->windowTitle(),
              front->isMaximized() ? program + QStringLiteral(" - [") + doc->GetTitle() + QLatin1Char(']') : program);

    const QComboBox* pages = frame->GetPageCombo();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), doc->GetPageCount());
    EXPECT_EQ(pages->currentIndex(), doc->GetCurPage());
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_TRUE(pages->itemText(i).endsWith(QStringLiteral("--") + doc->GetPageTitle(i))) << pages->itemText(i).toStdString();

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame->GetCommandAction(kZoom200 + i)->isChecked(), view->m_fZoom == kZoomSteps[i]) << "zoom step " << i;

    const CColorStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->GetCount(); ++i) {
        if (bar->GetItemID(i) == res::ID_INDICATOR_NONE)
            EXPECT_EQ(bar->GetPaneText(i), view->GetSelection().empty() ? QStringLiteral("None") : bar->GetPaneText(i));
    }

    QMenu* menu = WindowMenu(frame);
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    int checked = 0;
    for (QAction* entry : frame->GetWindowList()->Entries()) {
        if (entry->isChecked()) {
            ++checked;
            EXPECT_TRUE(entry->text().endsWith(doc->GetTitle())) << entry->text().toStdString();
        }
    }
    EXPECT_EQ(checked, 1);
}

struct Way {
    const char* name;
    // Brings a report other than the one in front (c) forward.
    std::function<void(Reports&)> go;
};

const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"File > New", [](Reports& r) { r.Frame()->ExecuteCommand(res::ID_FILE_NEW); }},
        {"File > Open of a",
         [](Reports& r) {
             const suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
                 dialog.selectFile(r.paths[0]);
                 QMetaObject::invokeMethod(&dialog, "accept");
             });
             r.Frame()->ExecuteCommand(res::ID_FILE_OPEN);
             EXPECT_TRUE(answer.answered());
         }},
        {"the recent list's b", [](Reports& r) { r.Frame()->ExecuteCommand(res::ID_FILE_MRU_FILE1 + 1); }},
        {"a dropped",
         [](Reports& r) {
             QMimeData files;
             files.setUrls({QUrl::fromLocalFile(r.paths[0])});
             const QPoint at = r.Area()->geometry().center();
             QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
             QApplication::sendEvent(r.Frame(), &enter);
             QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
             QApplication::sendEvent(r.Frame(), &drop);
         }},
        {"the Window menu's b",
         [](Reports& r) {
             QMenu* menu = WindowMenu(r.Frame());
             ASSERT_NE(menu, nullptr);
             emit menu->aboutToShow();
             for (QAction* entry : r.Frame()->GetWindowList()->Entries())
                 if (entry->text().endsWith(QStringLiteral("b.rpt")) || entry->text().endsWith(QStringLiteral("b")))
                     entry->trigger();
         }},
        {"Ctrl+Tab",
         [](Reports& r) {
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus != nullptr ? focus : r.Frame(), Qt::Key_Tab, Qt::ControlModifier);
         }},
        {"the front report closed", [](Reports& r) { r.frames[2]->close(); }},
        {"the front report minimised", [](Reports& r) { r.frames[2]->showMinimized(); }},
        {"b minimised and restored",
         [](Reports& r) {
             r.Area()->setActiveSubWindow(r.frames[1]);
             Settle();
             r.frames[1]->showMinimized();
             Settle();
             r.frames[1]->showNormal();
         }},
    };
    return ways;
}

} // namespace front_shown

TEST(FrontReportShown, TheWindowShowsTheReportInFrontWhicheverWayItCame)
{
    using namespace front_shown;
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        Reports r;
        ASSERT_TRUE(r.ready);
        ExpectShowsFront(r);
        CSplitFrame* before = r.Frame()->MDIGetActive();
        way.go(r);
        Settle();
        EXPECT_NE(r.Frame()->MDIGetActive(), before);
        ExpectShowsFront(r);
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
        if (!maximised) {
            for (CSplitFrame* frame : r.frames) {
                r.Area()->setActiveSubWindow(frame);
                frame->showNormal();
                Settle();
            }
        }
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
            ExpectShowsFront(r);
        }
        // The shown reports (the start's blank one, a and c) in turn, from
        // c round; then back the other way.
        QMdiSubWindow* const blank = r.Area()->subWindowList().front();
        const std::vector<QMdiSubWindow*> expected = {blank, r.frames[0], r.frames[2], blank,        r.frames[0],
                                                      r.frames[2], r.frames[0], blank,   r.frames[2]};
        EXPECT_EQ(seen, expected);
    }
}
