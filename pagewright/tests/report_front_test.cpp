// Which report is in front once the user closes one or brings one back: a
// minimised report stays minimised until the user asks for it, and comes
// back as the user left it (maximised when it was), whichever way it is
// asked for.
#include "answer_when_shown.h"
#include "view_test_support.h"

#include "mdi_window_list.h"
#include "resource_ids.h"
#include "split_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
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

namespace report_front {

// Three saved reports open, "a" opened first; the blank report of the start
// closed.
struct ThreeReports {
    ThreeReports()
    {
        if (f.app == nullptr)
            return;
        f.Frame()->resize(1000, 700);
        f.Frame()->show();
        QMdiSubWindow* blank = f.Frame()->GetMdiClient()->activeSubWindow();
        for (const char* name : {"a", "b", "c"}) {
            const QString path = f.box.Path(QString::fromLatin1(name) + QStringLiteral(".rpt"));
            if (!WriteShapesReport(path, 1) || f.Open(path) == nullptr)
                return;
            paths.push_back(path);
            frames.push_back(f.Frame()->MDIGetActive());
        }
        if (blank != nullptr) {
            blank->close();
            QApplication::processEvents();
        }
        ready = frames.size() == 3 && f.Frame()->GetMdiClient()->subWindowList().size() == 3;
    }

    CSplitFrame* Front() const { return f.Frame()->MDIGetActive(); }
    QMdiSubWindow* Active() const { return f.Frame()->GetMdiClient()->activeSubWindow(); }

    ViewFixture f;
    std::vector<QString> paths;
    std::vector<CSplitFrame*> frames;
    bool ready = false;
};

// How the report named by index is asked for while minimised.
struct Way {
    const char* name;
    std::function<void(ThreeReports&, int)> ask;
};

void Settle() { QTest::qWait(30); }

// Minimised as the user minimises a report: brought to the front, then its
// minimise button.
void Minimise(ThreeReports& r, int i)
{
    CSplitFrame* frame = r.frames[std::size_t(i)];
    r.f.Frame()->GetMdiClient()->setActiveSubWindow(frame);
    Settle();
    frame->showMinimized();
    Settle();
}

// Every report shown at its own size, as the user leaves them restoring the
// one in front.
void Restore(ThreeReports& r)
{
    for (CSplitFrame* frame : r.frames) {
        r.f.Frame()->GetMdiClient()->setActiveSubWindow(frame);
        frame->showNormal();
        Settle();
    }
}

const std::vector<Way>& WaysBack()
{
    static const std::vector<Way> ways = {
        {"its entry in the Window menu",
         [](ThreeReports& r, int i) {
             QMenu* menu = nullptr;
             for (QAction* top : r.f.Frame()->menuBar()->actions())
                 if (top->menu() != nullptr &&
                     top->menu()->actions().contains(r.f.Frame()->GetCommandAction(res::ID_WINDOW_CASCADE)))
                     menu = top->menu();
             ASSERT_NE(menu, nullptr);
             emit menu->aboutToShow();
             r.f.Frame()->GetWindowList()->Entries().at(i)->trigger();
         }},
        {"File > Open of its file",
         [](ThreeReports& r, int i) {
             const suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
                 dialog.selectFile(r.paths[std::size_t(i)]);
                 QMetaObject::invokeMethod(&dialog, "accept");
             });
             r.f.Frame()->ExecuteCommand(res::ID_FILE_OPEN);
             EXPECT_TRUE(answer.answered());
         }},
        {"the recent file list",
         [](ThreeReports& r, int i) {
             // The most recent file is the last opened ("c"), then "b", "a".
             r.f.Frame()->ExecuteCommand(res::ID_FILE_MRU_FILE1 + (2 - i));
         }},
        {"its file dropped on the window",
         [](ThreeReports& r, int i) {
             CMainFrame* frame = r.f.Frame();
             QMimeData files;
             files.setUrls({QUrl::fromLocalFile(r.paths[std::size_t(i)])});
             const QPoint at = frame->GetMdiClient()->geometry().center();
             QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
             QApplication::sendEvent(frame, &enter);
             ASSERT_TRUE(enter.isAccepted());
             QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
             QApplication::sendEvent(frame, &drop);
         }},
    };
    return ways;
}

} // namespace report_front

// The report in front closed: the report most recently in front that is
// still shown takes the front (and the room, the closed one maximised);
// minimised reports stay minimised, and with every other report minimised
// none is in front. The close comes by its caption's button, the File
// menu's Close and the window's close alike.
TEST(ReportFront, ClosingTheReportInFrontLeavesMinimisedReportsMinimised)
{
    using namespace report_front;
    struct Case {
        const char* name;
        bool maximised;             // the reports are shown maximised (else normal)
        std::vector<int> minimised; // of a, b, c, minimised before "c" closes
        int front;                  // the report in front afterwards, -1 none
        std::function<void(ThreeReports&)> close;
    };
    const auto byWindow = [](ThreeReports& r) { r.frames[2]->close(); };
    const auto byCommand = [](ThreeReports& r) { r.f.Frame()->ExecuteCommand(res::ID_FILE_CLOSE); };
    const std::vector<Case> cases = {
        {"maximised, both others minimised", true, {0, 1}, -1, byWindow},
        {"maximised, both others minimised, File > Close", true, {0, 1}, -1, byCommand},
        {"normal, both others minimised", false, {0, 1}, -1, byWindow},
        {"maximised, the later one minimised", true, {1}, 0, byWindow},
        {"maximised, the earlier one minimised", true, {0}, 1, byCommand},
        {"normal, the later one minimised", false, {1}, 0, byWindow},
        {"maximised, none minimised", true, {}, 1, byWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeReports r;
        ASSERT_TRUE(r.ready);
        if (!c.maximised)
            Restore(r);
        for (int i : c.minimised)
            Minimise(r, i);
        r.f.Frame()->GetMdiClient()->setActiveSubWindow(r.frames[2]);
        Settle();
        ASSERT_EQ(r.Front(), r.frames[2]);
        ASSERT_EQ(r.frames[2]->isMaximized(), c.maximised);

        c.close(r);
        Settle();
        ASSERT_EQ(r.f.Frame()->GetMdiClient()->subWindowList().size(), 2);
        for (int i : {0, 1}) {
            const bool wasMinimised = std::find(c.minimised.begin(), c.minimised.end(), i) != c.minimised.end();
            EXPECT_EQ(r.frames[std::size_t(i)]->isMinimized(), wasMinimised) << "abc"[i];
        }
        if (c.front < 0) {
            EXPECT_EQ(r.Front(), nullptr);
            EXPECT_EQ(r.Active(), nullptr);
        } else {
            EXPECT_EQ(r.Front(), r.frames[std::size_t(c.front)]);
            EXPECT_EQ(r.frames[std::size_t(c.front)]->isMaximized(), c.maximised);
        }
    }
}

// A minimised report the user asks for again comes to the front as it was
// before it was minimised: maximised when it was, else at its own size,
// whether another report is in front or every one is minimised.
TEST(ReportFront, AMinimisedReportAskedForComesBackAsItWas)
{
    using namespace report_front;
    struct State {
        const char* name;
        bool maximised;  // "b" was maximised when minimised
        bool othersDown; // "a" and "c" minimised too
    };
    for (const Way& way : WaysBack()) {
        for (const State s :
             {State{"maximised, c in front", true, false}, State{"normal, c in front", false, false},
              State{"maximised, all minimised", true, true}, State{"normal, all minimised", false, true}}) {
            SCOPED_TRACE(std::string(way.name) + ", " + s.name);
            ThreeReports r;
            ASSERT_TRUE(r.ready);
            CSplitFrame* b = r.frames[1];
            if (!s.maximised)
                Restore(r);
            Minimise(r, 1);
            if (s.othersDown) {
                Minimise(r, 0);
                Minimise(r, 2);
            } else {
                r.f.Frame()->GetMdiClient()->setActiveSubWindow(r.frames[2]);
                Settle();
            }
            ASSERT_TRUE(b->isMinimized());

            way.ask(r, 1);
            Settle();
            EXPECT_EQ(r.f.Frame()->GetMdiClient()->subWindowList().size(), 3) << "a second window of the file";
            EXPECT_EQ(r.Front(), b);
            EXPECT_FALSE(b->isMinimized());
            EXPECT_EQ(b->isMaximized(), s.maximised);
            EXPECT_EQ(r.frames[0]->isMinimized(), s.othersDown);
        }
    }
}
