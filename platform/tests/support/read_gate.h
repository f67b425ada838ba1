// Holds each read of a reading thread until the test lets it go, as a card
// that answers slowly would: the reader's test hook runs Hook(); the test
// waits until the thread is in its n-th read, and lets reads go one by one. The
// hook shares the gate's state, so a thread that is still in it when the
// gate goes (every read let go then) touches nothing gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace suite::test {

class ReadGate {
public:
    // install sets a reader's test hook (empty: none); the gate installs its
    // hook while it lives.
    using Install = std::function<void(std::function<void()>)>;
    explicit ReadGate(Install install = {}) : m_install(std::move(install))
    {
        if (m_install)
            m_install(Hook());
    }
    ~ReadGate()
    {
        if (m_install)
            m_install({});
        ReleaseAll();
    }
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;

    // Called on the reading thread before each read; holds it.
    std::function<void()> Hook()
    {
        return [state = m_state] {
            std::unique_lock lock(state->mutex);
            const int mine = ++state->entered;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released >= mine; });
        };
    }
    // Waits until the reading thread has begun its count-th read.
    bool WaitEntered(int count)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_state->entered >= count; });
    }
    // The reads begun so far.
    int Entered() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->entered;
    }
    void ReleaseOne()
    {
        const std::lock_guard lock(m_state->mutex);
        ++m_state->released;
        m_state->changed.notify_all();
    }
    void ReleaseAll()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = 1 << 30;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int entered = 0;
        int released = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    Install m_install;
};

} // namespace suite::test
