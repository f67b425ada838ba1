// The threads of an object that works off the window's thread (the folder
// scan, the thumbnail renderer, the subfolder reader, the image stepper),
// and the wake-up (wake_event.h) by which they hand results to the object's
// own thread.
//
// The owner keeps its shared state under a mutex of its own and hands that
// mutex's condition to Stop(); the wake-up is made on the owner's thread and
// passed between the threads under the owner's mutex: PostWake() on a
// thread, Rearm() on the owner's thread when it takes what was left.
#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace heatshelf {

class WorkerThreads {
public:
    // owner: the object the wake-ups are posted to; made on its thread.
    explicit WorkerThreads(QObject& owner);
    // Stop() must have been called.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // How a thread's work weighs against the window's thread when the
    // processors are busy.
    enum class Priority {
        // Work the user waits for (the next image): as the window's.
        AsWindow,
        // Work over a whole folder, one file after another on every
        // processor (open tests, thumbnails, subfolders): below the
        // window's, which stays free to paint, scroll and answer.
        BelowWindow,
    };

    // Starts count threads, each named name, or name-<index> when there are
    // several ways to start (indexed), running run(index).
    void Start(int count, const std::string& name, bool indexed, Priority priority,
               const std::function<void(int)>& run);
    // Under mutex, tells the threads to stop (stop()), wakes them all and
    // waits for them to end.
    void Stop(std::mutex& mutex, std::condition_variable& changed, const std::function<void()>& stop);

    // The owner's mutex held, on a thread: posts the wake-up unless one is
    // on its way. False when none was posted.
    bool PostWake();
    // The owner's mutex held, on the owner's thread: a new wake-up, unless
    // one is waiting to be posted.
    void Rearm();
    // Whether e is such a wake-up.
    static bool IsWake(const QEvent* e);

private:
    QObject& m_owner;
    QEvent* m_wake = nullptr;
    std::vector<std::thread> m_threads;
};

}  // namespace heatshelf
