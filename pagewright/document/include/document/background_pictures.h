// The pictures of the objects a report's window shows, made on threads of
// their own while the window goes on answering: a page is painted at once
// with what is ready, an object whose picture is still to be made asks for
// its drawing preparation (CDrawObj::DrawingPreparation) to run here, and
// the window draws the object again when told it has run.
//
// A preparation reads its object's image while the window's thread may
// measure that image (a profile's line, a histogram's area), change it (a
// range, a palette, another file) or replace it: the image's holder lets
// one of them run at a time (CIrImage::Hold), and the image object keeps
// its holder in place while a picture is made from it. What the window
// changes while a picture is made makes that picture stale: the picture
// slot does not keep it, and the object asks again when it is next drawn.
// So the window waits at most for the one picture a thread is colouring
// from the image it touches, and never for a picture not begun.
//
// The work a paint asks for begins once the paint is over (Painting), so
// that a paint's own measurements never wait for a picture.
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
    // run; obj may since have been deleted (made must not touch it before
    // finding it among the report's objects).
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

    // While one lives (on the window's thread, around a paint), the work
    // asked for waits; it begins when the last one goes.
    class Painting {
    public:
        explicit Painting(BackgroundPictures* pictures);
        ~Painting();
        Painting(const Painting&) = delete;
        Painting& operator=(const Painting&) = delete;

    private:
        BackgroundPictures* m_pictures;
    };
    // Work not begun stays so until HoldBack(false) (the window's thread).
    void HoldBack(bool hold);

private:
    struct Job {
        CDrawObj* obj = nullptr;
        std::function<void()> work;
    };
    void Work();
    void Deliver();
    void ForgetOne(const CDrawObj* obj);
    void StartThreads();
    void SetHeld(int change);

    const std::function<void(CDrawObj*)> m_made;
    const int m_maxThreads;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_waiting;
    std::vector<CDrawObj*> m_done;
    std::vector<const CDrawObj*> m_runningObjects;
    int m_idleThreads = 0;
    // Paints under way and holds asked for: no work begins while above 0.
    int m_held = 0;
    bool m_stop = false;
    // The window's thread's own, but that a dying object leaves it.
    std::unordered_set<const CDrawObj*> m_asked;
    std::vector<std::thread> m_threads;
    std::function<void()> m_deliver;
    WindowWaker m_waker;
};
