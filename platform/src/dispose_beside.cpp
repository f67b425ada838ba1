#include "platform/dispose_beside.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

namespace {

// The disposal thread runs while there is something to dispose of, and
// ends when there is nothing left; the next disposal starts another.
class Disposer {
public:
    ~Disposer()
    {
        // The thread ends once it has run what was given.
        if (m_thread.joinable())
            m_thread.join();
    }

    void Add(std::function<void()> disposal)
    {
        std::unique_lock lock(m_lock);
        if (!m_running) {
            // The last thread has left the lock for good: it is ending.
            if (m_thread.joinable())
                m_thread.join();
            try {
                m_thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                lock.unlock();
                disposal();
                return;
            }
            m_running = true;
        }
        m_queue.push_back(std::move(disposal));
        ++m_given;
        lock.unlock();
        m_changed.notify_all();
    }

    void WaitForAll()
    {
        std::unique_lock lock(m_lock);
        const std::uint64_t given = m_given;
        m_changed.wait(lock, [&] { return m_done >= given; });
    }

private:
    void Run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return !m_queue.empty(); });
            if (m_queue.empty()) {
                m_running = false;
                return;
            }
            std::function<void()> disposal = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            disposal();
            disposal = nullptr; // what it held ends here, not under the lock
            lock.lock();
            ++m_done;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    std::uint64_t m_given = 0;
    std::uint64_t m_done = 0;
    bool m_running = false;
    std::thread m_thread;
};

Disposer& TheDisposer()
{
    static Disposer disposer;
    return disposer;
}

} // namespace

void DisposeBeside(std::function<void()> disposal) { TheDisposer().Add(std::move(disposal)); }

void WaitForDisposals() { TheDisposer().WaitForAll(); }

} // namespace platform
