// The pictures of the objects a report's window shows, made on threads of
// their own while the window goes on answering: a page is painted at once
// with what is ready, an object whose picture is still to be made asks for
// its drawing preparation (CDrawObj::DrawingPreparation) to run here, and
// the window draws the object again when told it has run.
//
// The preparations read their objects while the window's thread may paint
// them; nothing the user does may change an object under them. So the
// user's input (keys, buttons, drops, closing a window) first lets the
// work running end, at most one picture a thread, and holds back the work
// not begun until the event loop has had its turn; the work dropped that
// way is reported as run, so that its objects are painted, and asked for,
// again. Changes made without input (the playback's timers, a dialog's
// dragged slider) settle first in the same way (Settle).
#pragma once

#include "document/window_waker.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

class CDrawObj;

class BackgroundPictures : public QObject {
public:
    // made(obj) runs on the window's thread for each object whose work has
    // run or was dropped; obj may since have been deleted (made must not
    // touch it before finding it among the report's objects).
    explicit BackgroundPictures(std::function<void(CDrawObj*)> made);
    // Drops the work not begun and waits for the work running.
    ~BackgroundPictures() override;
    BackgroundPictures(const BackgroundPictures&) = delete;
    BackgroundPictures& operator=(const BackgroundPictures&) = delete;

    // On the window's thread. Asks for obj's drawing preparation to run
    // aside; false when it has none, or no thread could be had (the caller
    // then makes what it needs itself).
    bool Ask(CDrawObj* obj);
    // obj's work is asked for, and the window not yet told it has run.
    bool Coming(const CDrawObj* obj) const;
    // obj goes away: its work not begun is dropped, its work running ends
    // first. For every view's pictures; called by a dying object, on any
    // thread.
    static void Forget(const CDrawObj* obj);

    // No work asked for that the window has not been told of.
    bool Idle() const { return m_asked.empty(); }
    // Lets the work running end and drops the work not begun; work asked
    // for from now on waits for the event loop's next turn.
    void Settle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job {
        CDrawObj* obj;
        std::function<void()> work;
    };
    void Work();
    void Deliver();
    void ForgetOne(const CDrawObj* obj);
    bool StartThread();

    const std::function<void(CDrawObj*)> m_made;
    const int m_maxThreads;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_waiting;
    std::vector<CDrawObj*> m_done;
    std::vector<const CDrawObj*> m_runningObjects;
    int m_running = 0;
    int m_idleThreads = 0;
    bool m_paused = false;
    bool m_stop = false;
    bool m_resumeAsked = false; // the window's thread's own
    // The window's thread's own, but that a dying object leaves it.
    std::unordered_set<const CDrawObj*> m_asked;
    std::vector<std::thread> m_threads;
    std::function<void()> m_deliver;
    WindowWaker m_waker;
};
