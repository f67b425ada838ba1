/*
 * Runs preview reads one at a time on a worker thread started by the first request, and hands
 * results back to this object's thread through one reusable posted event. Ask discards queued
 * reads and makes every earlier one stale by raising m_keepFrom; AskToo queues behind them; Drop
 * discards all. Stale results are thrown away on the worker, and the rest gather in m_done and run
 * in event. There m_waiting counts the answers still wanted, and an optional single-shot timer
 * calls the slow callback if it fires while answers are outstanding.
 */
#include "skin/preview_reader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace skin {

namespace {

std::mutex g_previewHookMutex;
std::function<void()> g_previewReadHook;

QEvent::Type PreviewDoneType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

// The one event the worker may post; it is null while posted, so at most one is queued at a time,
// and event makes a fresh one.
PreviewReader::PreviewReader(QObject* parent) : QObject(parent), m_wake(new QEvent(PreviewDoneType())) {}

PreviewReader::~PreviewReader()
{
    // Queued reads are swapped out so they are destroyed after the lock is released.
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        dropped.swap(m_queue);
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    delete m_wake; // not posted; a posted one goes with the object
}

void PreviewReader::SetReadHook(std::function<void()> hook)
{
    const std::lock_guard lock(g_previewHookMutex);
    g_previewReadHook = std::move(hook);
}

void PreviewReader::WhenSlow(int ms, std::function<void()> slow)
{
    if (m_slowTimer == nullptr) {
        m_slowTimer = new QTimer(this);
        m_slowTimer->setSingleShot(true);
        connect(m_slowTimer, &QTimer::timeout, this, [this] {
            if (Pending() && m_slow)
                m_slow();
        });
    }
    m_slowTimer->setInterval(ms);
    m_slow = std::move(slow);
}

void PreviewReader::Ask(Read read) { Queue(std::move(read), true); }

void PreviewReader::AskToo(Read read) { Queue(std::move(read), false); }

void PreviewReader::Queue(Read read, bool dropBefore)
{
    // Ask resets the wanted answers to one and AskToo adds one: Ask followed by two AskToo calls
    // gives 3.
    m_waiting = dropBefore ? 1 : m_waiting + 1;
    if (m_slowTimer != nullptr)
        m_slowTimer->start();
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(m_mutex);
        const std::uint64_t ask = ++m_lastAsk;
        if (dropBefore) {
            dropped.swap(m_queue);
            // Results of asks numbered below this are discarded, whether queued or being read.
            m_keepFrom = ask;
        }
        m_queue.push_back({ask, std::move(read)});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

void PreviewReader::Drop()
{
    m_waiting = 0;
    if (m_slowTimer != nullptr)
        m_slowTimer->stop();
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
        m_keepFrom = ++m_lastAsk;
    }
}

void PreviewReader::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // The read and the hook run unlocked, so new requests can be queued meanwhile.
        lock.unlock();
        std::function<void()> hook;
        {
            const std::lock_guard hookLock(g_previewHookMutex);
            hook = g_previewReadHook;
        }
        if (hook)
            hook();
        Show show;
        try {
            show = job.read();
        } catch (...) {
            show = nullptr; // a read that fails shows nothing
        }
        job.read = nullptr;
        lock.lock();
        if (m_stop)
            return;
        if (job.ask < m_keepFrom) {
            // Dropped meanwhile: what was read goes (its scratch files
            // too) without holding the window.
            lock.unlock();
            show = nullptr;
            lock.lock();
            continue;
        }
        m_done.emplace_back(job.ask, std::move(show));
        // Posts only when no event is pending; event then collects every result gathered by that
        // time.
        if (m_wake != nullptr)
            QCoreApplication::postEvent(this, std::exchange(m_wake, nullptr));
    }
}

bool PreviewReader::event(QEvent* e)
{
    if (e->type() != PreviewDoneType())
        return QObject::event(e);
    std::vector<std::pair<std::uint64_t, Show>> done;
    {
        const std::lock_guard lock(m_mutex);
        done.swap(m_done);
        m_wake = new QEvent(PreviewDoneType());
    }
    for (auto& [ask, show] : done) {
        // A show may ask or drop: each result is weighed as it comes.
        std::uint64_t keepFrom = 0;
        {
            const std::lock_guard lock(m_mutex);
            keepFrom = m_keepFrom;
        }
        // Skipped when stale or when no answers are wanted any more, for example after Drop set
        // m_waiting to 0.
        if (ask < keepFrom || m_waiting == 0)
            continue;
        if (--m_waiting == 0 && m_slowTimer != nullptr)
            m_slowTimer->stop();
        if (show)
            show();
    }
    return true;
}

} // namespace skin
