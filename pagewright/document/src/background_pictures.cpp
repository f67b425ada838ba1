#include "document/background_pictures.h"

#include "document/draw_obj.h"
#include "document/parallel_work.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// The threads at most: a page shows a few pictures, and the print and the
// export want the processors too.
constexpr int kThreadCap = 4;

// Every view's pictures, for the objects that go away.
std::mutex g_liveLock;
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
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    const std::lock_guard<std::mutex> hold(g_liveLock);
    Live().push_back(this);
}

BackgroundPictures::~BackgroundPictures()
{
    {
        const std::lock_guard<std::mutex> hold(g_liveLock);
        Live().erase(std::find(Live().begin(), Live().end(), this));
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool BackgroundPictures::Ask(CDrawObj* obj)
{
    if (m_asked.count(obj) != 0)
        return true;
    std::function<void()> work = obj->DrawingPreparation();
    if (!work)
        return false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // A thread more while the work waiting outnumbers the threads idle.
        if (m_idleThreads <= int(m_waiting.size()) && int(m_threads.size()) < m_maxThreads)
            StartThread();
        if (m_threads.empty())
            return false;
        m_waiting.push_back(Job{obj, std::move(work)});
    }
    m_asked.insert(obj);
    m_wake.notify_one();
    return true;
}

bool BackgroundPictures::StartThread()
{
    try {
        m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void BackgroundPictures::Forget(const CDrawObj* obj)
{
    const std::lock_guard<std::mutex> hold(g_liveLock);
    for (BackgroundPictures* pictures : Live())
        pictures->ForgetOne(obj);
}

void BackgroundPictures::ForgetOne(const CDrawObj* obj)
{
    std::unique_lock<std::mutex> hold(m_lock);
    const auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [obj](const Job& job) { return job.obj == obj; });
    const bool waiting = it != m_waiting.end();
    if (waiting)
        m_waiting.erase(it);
    const auto running = [this, obj] {
        return std::find(m_runningObjects.begin(), m_runningObjects.end(), obj) != m_runningObjects.end();
    };
    m_idle.wait(hold, [&] { return !running(); });
    m_done.erase(std::remove(m_done.begin(), m_done.end(), obj), m_done.end());
    // An object asked for dies on the window's thread; one read aside and
    // refused dies on its reading thread, never asked for.
    if (QThread::currentThread() == thread())
        m_asked.erase(obj);
}

bool BackgroundPictures::Coming(const CDrawObj* obj) const { return m_asked.count(obj) != 0; }

void BackgroundPictures::Settle()
{
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_waiting.empty() && m_running == 0 && m_paused)
            return;
        for (const Job& job : m_waiting)
            m_done.push_back(job.obj);
        m_waiting.clear();
        m_paused = true;
        m_idle.wait(hold, [this] { return m_running == 0; });
    }
    Deliver();
    if (!m_resumeAsked) {
        m_resumeAsked = true;
        QTimer::singleShot(0, this, [this] {
            m_resumeAsked = false;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_paused = false;
            }
            m_wake.notify_all();
        });
    }
}

bool BackgroundPictures::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close:
        if (!m_asked.empty())
            Settle();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void BackgroundPictures::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        ++m_idleThreads;
        m_wake.wait(hold, [this] { return m_stop || (!m_paused && !m_waiting.empty()); });
        --m_idleThreads;
        if (m_stop)
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        m_runningObjects.push_back(job.obj);
        hold.unlock();
        try {
            job.work();
        } catch (...) {
            // Out of memory: the picture stays to be made, by whoever
            // draws it next.
        }
        job.work = nullptr;
        hold.lock();
        --m_running;
        m_runningObjects.erase(std::find(m_runningObjects.begin(), m_runningObjects.end(), job.obj));
        m_done.push_back(job.obj);
        m_idle.notify_all();
        hold.unlock();
        m_waker.Post();
        hold.lock();
    }
}

void BackgroundPictures::Deliver()
{
    std::vector<CDrawObj*> done;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        done.swap(m_done);
    }
    for (CDrawObj* obj : done)
        m_asked.erase(obj);
    for (CDrawObj* obj : done)
        m_made(obj);
}
