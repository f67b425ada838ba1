/*
 * Runs the objects' drawing preparations on at most four worker threads and hands each finished
 * object back on the window's thread. Ask queues an object's work and records it as coming; Work
 * takes jobs only while no Painting or HoldBack holds them back, runs each outside the lock and
 * then posts the waker; Deliver clears the record and calls the made callback. Forget reaches
 * every live instance, so a dying object is taken off the queue, waited for while running and
 * never delivered. Locks are always taken g_liveLock first, then m_lock.
 */
#include "document/background_pictures.h"

#include "document/draw_obj.h"
#include "document/parallel_work.h"

#include <QThread>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// The threads at most: a page shows a few pictures, and the print and the
// export want the processors too.
constexpr int kThreadCap = 4;

// Every view's pictures, for the objects that go away.
std::mutex g_liveLock;
// Function-local, so the list exists before the first instance registers; it is read and changed
// only under g_liveLock.
std::vector<BackgroundPictures*>& Live()
{
    static std::vector<BackgroundPictures*> live;
    return live;
}

} // namespace

BackgroundPictures::BackgroundPictures(std::function<void(CDrawObj*)> made)
    : m_made(std::move(made))
    , m_maxThreads(std::clamp(WorkThreads(), 1, kThreadCap))
    , m_deliver([this] { Deliver(); })
    , m_waker(m_deliver)
{
    const std::lock_guard<std::mutex> hold(g_liveLock);
    Live().push_back(this);
}

BackgroundPictures::~BackgroundPictures()
{
    {
        const std::lock_guard<std::mutex> hold(g_liveLock);
        // Taken out first, so that Forget, which holds g_liveLock, cannot reach this instance once
        // its threads begin to stop.
        Live().erase(std::find(Live().begin(), Live().end(), this));
    }
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // Queued jobs are dropped; a job already running finishes before its thread is joined, so
        // the waker it posts to still exists.
        m_stop = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool BackgroundPictures::Ask(CDrawObj* obj)
{
    // An object already queued, running or awaiting delivery is not queued twice; true means its
    // picture is coming.
    if (m_asked.count(obj) != 0)
        return true;
    std::function<void()> work = obj->DrawingPreparation();
    // An empty preparation is not queued and is reported as false.
    if (!work)
        return false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        StartThreads();
        // StartThreads may fail to make even one thread; then nothing is queued and the caller
        // gets false.
        if (m_threads.empty())
            return false;
        m_waiting.push_back(Job{obj, std::move(work)});
    }
    // m_asked is used only on the window's thread, so it stays outside m_lock.
    m_asked.insert(obj);
    m_wake.notify_one();
    return true;
}

// Called under m_lock before the job is pushed: with 0 idle and 0 waiting a thread starts; with 1
// idle and 0 waiting the idle thread takes the new job; with 1 idle and 1 waiting another starts,
// until m_maxThreads run.
void BackgroundPictures::StartThreads()
{
    // A thread more while the work waiting outnumbers the threads idle.
    if (m_idleThreads > int(m_waiting.size()) || int(m_threads.size()) >= m_maxThreads)
        return;
    try {
        m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // The threads there are do the work.
    }
}

// While a Painting lives the workers take no new job; a null pictures does nothing.
BackgroundPictures::Painting::Painting(BackgroundPictures* pictures)
    : m_pictures(pictures)
{
    if (m_pictures != nullptr)
        m_pictures->SetHeld(1);
}

BackgroundPictures::Painting::~Painting()
{
    if (m_pictures != nullptr)
        m_pictures->SetHeld(-1);
}

// Each HoldBack(true) must be matched by a HoldBack(false); the count is kept from going below
// zero.
void BackgroundPictures::HoldBack(bool hold)
{
    SetHeld(hold ? 1 : -1);
}

void BackgroundPictures::SetHeld(int change)
{
    bool released = false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_held = std::max(0, m_held + change);
        // Workers wait for m_held == 0, so they are woken only when the last hold goes and work is
        // waiting.
        released = m_held == 0 && !m_waiting.empty();
    }
    if (released)
        m_wake.notify_all();
}

void BackgroundPictures::Forget(const CDrawObj* obj)
{
    const std::lock_guard<std::mutex> hold(g_liveLock);
    for (BackgroundPictures* pictures : Live())
        pictures->ForgetOne(obj);
}

// Returns only once obj's work has stopped running, so afterwards no worker reads obj and Deliver
// never hands it out.
void BackgroundPictures::ForgetOne(const CDrawObj* obj)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), [obj](const Job& job) { return job.obj == obj; }),
                    m_waiting.end());
    // The wait releases m_lock, so the running worker can finish and signal m_idle.
    m_idle.wait(hold, [&] {
        return std::find(m_runningObjects.begin(), m_runningObjects.end(), obj) == m_runningObjects.end();
    });
    m_done.erase(std::remove(m_done.begin(), m_done.end(), obj), m_done.end());
    // An object asked for dies on the window's thread; one read aside and
    // refused dies on its reading thread, never asked for.
    if (QThread::currentThread() == thread())
        m_asked.erase(obj);
}

bool BackgroundPictures::Coming(const CDrawObj* obj) const { return m_asked.count(obj) != 0; }

void BackgroundPictures::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        // Counts threads parked in the wait, which StartThreads compares with the queue's length.
        ++m_idleThreads;
        m_wake.wait(hold, [this] { return m_stop || (m_held == 0 && !m_waiting.empty()); });
        --m_idleThreads;
        if (m_stop)
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_runningObjects.push_back(job.obj);
        // The work runs without m_lock, so Ask, Forget and other jobs go on meanwhile.
        hold.unlock();
        try {
            job.work();
        } catch (...) {
            // Out of memory: the picture stays to be made, by whoever
            // draws it next.
        }
        // The closure and whatever it captured are destroyed here, before the lock is taken again.
        job.work = nullptr;
        hold.lock();
        m_runningObjects.erase(std::find(m_runningObjects.begin(), m_runningObjects.end(), job.obj));
        m_done.push_back(job.obj);
        // Wakes any ForgetOne waiting for this object to stop running.
        m_idle.notify_all();
        hold.unlock();
        // Posted after m_lock is released; several posts before Deliver runs end in one delivery
        // of every finished object.
        m_waker.Post();
        hold.lock();
    }
}

void BackgroundPictures::Deliver()
{
    std::vector<CDrawObj*> done;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // The swap takes all finished objects at once and leaves m_done empty for the workers.
        done.swap(m_done);
    }
    // Cleared from m_asked before m_made runs, so a callback that asks again for the same object
    // queues it anew.
    for (CDrawObj* obj : done)
        m_asked.erase(obj);
    for (CDrawObj* obj : done)
        m_made(obj);
}
