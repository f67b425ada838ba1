/*
 * Runs handed work on threads that grow on demand, and joins them when stopped. Each Piece runs
 * once, by a pool thread or by the caller waiting in Finish, whichever takes it first. Its atomic
 * flag picks the runner, and its mutex and condition wake the waiters. Hand queues pieces and
 * starts threads; Serve pulls from the queue until Stop drains it; a post routine stops the shared
 * pool while the application still exists.
 */
#include "work_pool.h"

#include <QCoreApplication>

#include <atomic>
#include <exception>
#include <system_error>
#include <utility>

class WorkPool::Piece {
public:
    explicit Piece(std::function<void()> work) : m_work(std::move(work)) {}

    // True for the one caller that is to run it.
    bool Take()
    {
        bool expected = false;
        // Only the first caller sees false turn to true.
        return m_taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
    }

    void Run()
    {
        // An exception from the work is swallowed, and the piece still ends as done so that Wait
        // returns.
        try {
            if (m_work)
                m_work();
        } catch (...) {
            // Left unmade: whoever needs its result makes it then.
        }
        // What the work holds goes as soon as it has run.
        m_work = nullptr;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_ended.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_ended.wait(hold, [this] { return m_done; });
    }

private:
    std::function<void()> m_work;
    std::atomic<bool> m_taken{false};
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
};

namespace {

std::atomic<bool> g_stopsWithApplication{false};

} // namespace

WorkPool& WorkPool::Shared()
{
    static WorkPool pool;
    return pool;
}

WorkPool::~WorkPool() { Stop(); }

std::shared_ptr<WorkPool::Piece> WorkPool::Hand(std::function<void()> work, int threads)
{
    auto piece = std::make_shared<Piece>(std::move(work));
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping)
            return nullptr;
        // A thread starts only when the idle threads cannot cover the queue. Example: 1 idle and
        // an empty queue gives 1 <= 0, so no thread starts. A failed start still queues the piece
        // while some thread exists.
        if (m_idle <= int(m_queue.size()) && int(m_threads.size()) < threads) {
            try {
                m_threads.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                // With no thread at all, null tells the caller to run the work itself.
                if (m_threads.empty())
                    return nullptr;
            }
        }
        m_queue.push_back(piece);
    }
    m_waiting.notify_one();
    // The threads end while the application is still there: what they made
    // for it (fonts) goes before it does.
    if (QCoreApplication::instance() != nullptr && !g_stopsWithApplication.exchange(true)) {
        qAddPostRoutine([] {
            g_stopsWithApplication = false;
            Shared().Stop();
        });
    }
    return piece;
}

void WorkPool::Finish(const std::shared_ptr<Piece>& piece)
{
    if (piece->Take())
        piece->Run();
    else
        piece->Wait();
}

void WorkPool::Serve()
{
    for (;;) {
        std::shared_ptr<Piece> piece;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            ++m_idle;
            // Counting itself idle while waiting lets Hand see that a thread is free.
            m_waiting.wait(hold, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            // When stopping, a thread returns only once the queue is empty, so queued pieces still
            // run.
            if (m_queue.empty())
                return;
            piece = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Its waiter may have taken it meanwhile.
        if (piece->Take())
            piece->Run();
    }
}

void WorkPool::Stop()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        // The threads are joined outside the lock so that Serve can take it; any Hand made
        // meanwhile gets null.
        threads.swap(m_threads);
    }
    m_waiting.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    const std::lock_guard<std::mutex> hold(m_lock);
    // Clearing the flag lets a later Hand start threads again.
    m_stopping = false;
}
