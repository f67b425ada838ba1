#include "heatshelf/worker_threads.h"

#include "heatshelf/wake_event.h"

#include <QCoreApplication>

#include <utility>

#include <pthread.h>

namespace heatshelf {

WorkerThreads::WorkerThreads(QObject& owner) : m_owner(owner), m_wake(NewWakeEvent()) {}

WorkerThreads::~WorkerThreads() { delete m_wake; }

void WorkerThreads::Start(int count, const std::string& name, bool indexed,
                          const std::function<void(int)>& run) {
    for (int i = 0; i < count; ++i) {
        m_threads.emplace_back([run, i, threadName = indexed ? name + "-" + std::to_string(i) : name] {
            pthread_setname_np(pthread_self(), threadName.c_str());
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
