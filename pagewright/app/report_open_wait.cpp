#include "report_open_wait.h"

#include "input_hold.h"
#include "progress_notice.h"
#include "split_frame.h"

#include "document/report_reading.h"
#include "document/rpt_doc.h"
#include "document/window_waker.h"

#include "skin/file_dialog_icons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Runs the steps that complete a report's window, one in each turn of the
// event loop. A step is posted at the priority of a paint, after the paint
// the step before it asked for: the window's bars are painted in a turn of
// their own, the page in the next.
class WindowStepRunner : public QObject {
public:
    void Start(std::vector<std::function<void()>> steps)
    {
        m_steps.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
        PostNext();
    }
    // Runs the next step now; false when none is left.
    bool RunNext()
    {
        if (m_steps.empty())
            return false;
        const std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
        return true;
    }
    void Drop() { m_steps.clear(); }
    bool Pending() const { return !m_steps.empty(); }
    // Called when the last step has run in its turn.
    void SetEnded(std::function<void()> ended) { m_ended = std::move(ended); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kStepEvent)
            return QObject::event(event);
        if (RunNext())
            PostNext();
        if (m_steps.empty() && m_ended)
            m_ended();
        return true;
    }

private:
    static constexpr QEvent::Type kStepEvent = QEvent::Type(QEvent::User + 98);
    void PostNext()
    {
        if (!m_steps.empty())
            QCoreApplication::postEvent(this, new QEvent(kStepEvent), Qt::LowEventPriority);
    }
    std::deque<std::function<void()>> m_steps;
    std::function<void()> m_ended;
};

} // namespace

bool OpenReportWaiting(std::unique_ptr<CDI_RptDoc> doc, const QString& path, const ReportOpenWait& wait)
{
    CDI_RptDoc& reading = *doc;
    reading.SetPathName(path, false); // the window's title; the recent files once it opened
    // The notice is made only for an open that lasts: most open sooner.
    std::unique_ptr<QProgressDialog> notice;
    std::optional<InputHold> hold(std::in_place);
    // The file dialogs' icons, when still to be made, wait for the open.
    const skin::FileDialogIconsHold iconsWait;

    QEventLoop loop;
    QObject context; // the notice's timer dies with it
    std::function<void()> step;
    WindowWaker waker(step);
    ReportReading read(reading, path, [&waker] { waker.Post(); });
    QPointer<CSplitFrame> frame;
    bool shown = false;
    WindowStepRunner rest;
    const auto show = [&] {
        shown = true;
        ReportWindowSteps made = wait.show(std::move(doc));
        frame = made.frame;
        rest.Start(std::move(made.rest));
    };
    bool finished = false;
    bool noticeShown = false;
    // The window shows only after the event loop has gone through what was
    // waiting when the open began (the input, the paints of a report opened
    // just before this one): a read that ends at once, or whose first posts
    // come before the loop had a turn, would show its window in the same
    // turn as the one before, without the window answering between. A zero
    // timer fires once the loop has handled what was pending.
    bool answered = false;
    step = [&] {
        if (finished) // a post of the read's last turns, after its end
            return;
        read.TakeRead();
        if (!shown && answered && read.FirstPageReady() && !read.Ended())
            show();
        const std::uint64_t total = read.BytesTotal();
        if (noticeShown && total != 0)
            notice->setValue(int(std::min<std::uint64_t>(1000, read.BytesRead() * 1000 / total)));
        if (read.Ended() && answered)
            loop.quit();
    };
    QTimer turn;
    turn.setSingleShot(true);
    QObject::connect(&turn, &QTimer::timeout, &context, [&] {
        answered = true;
        step();
    });
    turn.start(0);
    // The notice is made, hidden, in a turn of its own halfway to its
    // showing: its making and its first paint are two turns, not one.
    QTimer::singleShot(wait.noticeAfterMs / 2, &context, [&] {
        if (read.Ended())
            return;
        notice = MakeProgressNotice(wait.parent, wait.caption, wait.label.arg(QFileInfo(path).fileName()), wait.cancel,
                                    1000);
        QObject::connect(notice.get(), &QProgressDialog::canceled, &context, [&read] { read.Cancel(); });
        hold->Allow(notice.get());
    });
    QTimer::singleShot(wait.noticeAfterMs, &context, [&] {
        if (read.Ended() || notice == nullptr)
            return;
        noticeShown = true;
        notice->setMinimumDuration(0);
        const std::uint64_t total = read.BytesTotal();
        notice->setValue(total != 0 ? int(std::min<std::uint64_t>(1000, read.BytesRead() * 1000 / total)) : 0);
        notice->show();
    });
    read.Start();
    // The loop also ends when the program's loops are told to end (the
    // session ends): the open is then given up.
    if (!read.Ended() || !answered)
        loop.exec();
    if (!read.Ended())
        read.Cancel();
    notice.reset();
    hold.reset(); // a message saying why the report cannot be read is answered
    const bool opened = read.Finish();
    finished = true;
    if (!opened) {
        rest.Drop();
        if (frame != nullptr)
            frame->close();
        return false;
    }
    reading.SetPathName(path); // and into the recent-file list
    if (!shown)
        show();
    // The window's steps not run yet run in turns of their own as well,
    // the input held as during the read. The window is whole when the open
    // ends: what the turns did not run (the program's loops told to end)
    // runs now.
    if (rest.Pending()) {
        hold.emplace();
        QEventLoop steps; // the read's own loop is still told when the read ended
        rest.SetEnded([&steps] { steps.quit(); });
        steps.exec();
        hold.reset();
    }
    while (rest.RunNext()) {}
    return true;
}
