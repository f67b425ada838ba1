#include "heatshelf/worker_threads.h"

#include "heatshelf/wake_event.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace heatshelf {

namespace {

// How much nicer than the window's thread work below it runs: a thread's
// priority class does not lower an ordinary thread here, its nice value
// does. At 5 the window's thread weighs three times as much as each such
// thread.
constexpr int kBelowWindowNice = 5;

// Lowers the calling thread below the thread that started it, whose nice
// value it has inherited (a program started niced keeps its order).
void LowerBelowWindow()
{
    const id_t self = static_cast<id_t>(::gettid());
    errno = 0;
    const int inherited = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, self, std::min(inherited + kBelowWindowNice, 19));
}

} // namespace

WorkerThreads::WorkerThreads(QObject& owner) : m_owner(owner), m_wake(NewWakeEvent()) {}

WorkerThreads::~WorkerThreads() { delete m_wake; }

void WorkerThreads::Start(int count, const std::string& name, bool indexed, Priority priority,
                          const std::function<void(int)>& run) {
    for (int i = 0; i < count; ++i) {
        m_threads.emplace_back([run, i, priority, threadName = indexed ? name + "-" + std::to_string(i) : name] {
            pthread_setname_np(pthread_self(), threadName.c_str());
            if (priority == Priority::BelowWindow)
                LowerBelowWindow();
            run(i);
        });
    }
}

void WorkerThreads::Stop(std::mutex& mutex, std::condition_variable& changed,
                         const std::function<void()>& stop) {
    {
        std::lock_guard lock(mutex);
        stop();
    }
    changed.notify_all();
    // Joined before the owner's shared state goes: nothing of a thread
    // outlives it.
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
}

bool WorkerThreads::PostWake() {
    QEvent* wake = std::exchange(m_wake, nullptr);
    if (wake == nullptr) return false;
    QCoreApplication::postEvent(&m_owner, wake);
    return true;
}

void WorkerThreads::Rearm() {
    if (m_wake == nullptr) m_wake = NewWakeEvent();
}

bool WorkerThreads::IsWake(const QEvent* e) { return e->type() == WakeEventType(); }

}  // namespace heatshelf
