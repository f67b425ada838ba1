// Ending the program with several reports open: every report with unsaved
// work is asked about once, in the order opened, before any window closes;
// a cancel keeps the program and every report open, and nothing is asked
// after it.
#include "test_support.h"
#include "view_test_support.h"

#include "main_frame.h"
#include "resource_ids.h"
#include "rpt_template.h"
#include "rpt_view.h"
#include "split_frame.h"

#include "document/document_environment.h"
#include "document/rpt_doc.h"
#include "skin/message_box.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>

#include <deque>
#include <functional>

namespace {

// Reads the whole file, or returns an empty array when it cannot be opened, so a missing file
// compares as empty instead of stopping the test.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ProgramExit, EveryReportIsAskedOnceAndACancelKeepsThemAllOpen)
{
    // The answers are the message box's own answer ids, so the hook can hand them back unchanged.
    enum Answer { kYes = IDYES_ANSWER, kNo = IDNO_ANSWER, kCancel = IDCANCEL_ANSWER };
    struct Case {
        const char* name;
        std::vector<int> answers; // to "save the changes?", in the order asked
        bool ends;                // the program's window closes
        bool firstSaved;          // a.rpt written
    };
    // A cancel stops the asking. The program ends only when both a and c were answered without a
    // cancel. For example, {kYes, kCancel} writes a.rpt, then the cancel at c keeps all three
    // reports open.
    const Case cases[] = {
        {"cancel at the first", {kCancel}, false, false},
        {"not saving the first, cancel at the last", {kNo, kCancel}, false, false},
        {"saving the first, cancel at the last", {kYes, kCancel}, false, true},
        {"saving neither", {kNo, kNo}, true, false},
        {"saving the first only", {kYes, kNo}, true, true},
    };
    struct Way {
        const char* name;
        std::function<void(CMainFrame&)> exit;
    };
    // Each case runs once for each way out, ten runs in all.
    const Way ways[] = {
        {"the caption's close", [](CMainFrame& frame) { frame.close(); }},
        {"File > Exit", [](CMainFrame& frame) { frame.GetCommandAction(res::ID_APP_EXIT)->trigger(); }},
    };
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            // A fresh sandbox for each run, so files and program state from an earlier run are not
            // carried over.
            StartupSandbox box;
            // a and c with unsaved work, b (between them) without.
            const QStringList paths = {box.Path(QStringLiteral("a.rpt")), box.Path(QStringLiteral("b.rpt")),
                                       box.Path(QStringLiteral("c.rpt"))};
            for (const QString& path : paths)
                ASSERT_TRUE(WriteShapesReport(path, 1));
            // Taken before the program starts, so a save of a.rpt shows as changed bytes further
            // down.
            const QByteArray original = Bytes(paths[0]);
            const std::unique_ptr<CDI_RptApp> app = box.Start();
            ASSERT_NE(app, nullptr);
            CMainFrame& frame = *app->GetMainFrame();
            frame.show();
            // Closes the blank report the program opens at start, so exactly the three opened
            // files remain.
            frame.GetMdiClient()->closeAllSubWindows();
            for (const QString& path : paths)
                ASSERT_TRUE(app->GetDocTemplate()->OpenDocumentFile(path));
            QApplication::processEvents();
            std::vector<CDI_RptDoc*> docs = app->OpenDocuments();
            ASSERT_EQ(docs.size(), 3u);
            // b is left unmodified, so only a and c are asked about.
            docs[0]->SetModifiedFlag(true);
            docs[2]->SetModifiedFlag(true);

            std::deque<int> answers(c.answers.begin(), c.answers.end());
            QStringList asked;
            // Records every message, but only the save question takes an answer from the queue;
            // every other message gets OK.
            SetMessageBoxHook([&](const MessageBoxRequest& request) {
                box.messages.push_back(request);
                if (request.stringId != doc_string::kAskToSave)
                    return IDOK_ANSWER;
                asked << request.text;
                // An extra question gets a cancel, which stops any more asking, and the size check
                // below then reports it.
                if (answers.empty())
                    return IDCANCEL_ANSWER; // asked once too often
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            });
            way.exit(frame);
            QApplication::processEvents();
            // Deletes the windows that closing scheduled for later, so they no longer count as
            // open documents.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            // An ASSERT rather than an EXPECT, because asked[0] is read below. On failure it
            // prints the questions joined by '|'.
            ASSERT_EQ(asked.size(), int(c.answers.size())) << asked.join(u'|').toStdString();
            EXPECT_TRUE(asked[0].contains(QStringLiteral("a.rpt")));
            if (asked.size() > 1) {
                EXPECT_TRUE(asked[1].contains(QStringLiteral("c.rpt")));
            }
            EXPECT_EQ(frame.isVisible(), !c.ends);
            EXPECT_EQ(app->OpenDocuments().size(), c.ends ? 0u : 3u);
            EXPECT_EQ(Bytes(paths[0]) != original, c.firstSaved);
            if (c.ends)
                continue;
            // Kept open, a report answered "no" is asked again when closed.
            answers = {kNo};
            asked.clear();
            CSplitFrame* first = nullptr;
            // In creation order the first sub-window is a's, since a was opened first.
            for (QMdiSubWindow* w : frame.GetMdiClient()->subWindowList(QMdiArea::CreationOrder)) {
                if (first == nullptr)
                    first = qobject_cast<CSplitFrame*>(w);
            }
            ASSERT_NE(first, nullptr);
            first->close();
            QApplication::processEvents();
            // After "yes", a was written and is no longer modified, so its close asks nothing.
            // Otherwise it is still modified and is asked once.
            EXPECT_EQ(asked.size(), c.firstSaved ? 0 : 1);
        }
    }
}
