// The threads a print or an export hands its pieces of work to: made when
// first needed and kept (a thread's fonts and caches stay made for the next
// piece; a thread made afresh for each picture loaded its fonts again),
// joined when the application ends (its fonts go while it is there) or,
// without one, at the program's end.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkPool {
public:
    // A piece of work handed to the pool.
    class Piece;

    // The program's pool.
    static WorkPool& Shared();

    WorkPool() = default;
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Hands work to the pool, which makes threads for it as needed, up to
    // threads. Null when no thread can be had: the caller runs the work
    // itself. Work that throws ends as if it had run.
    std::shared_ptr<Piece> Hand(std::function<void()> work, int threads);

    // Returns once piece has run: runs it here when no thread has taken it
    // yet (work that waits for other work never waits for a free thread),
    // else waits for the thread that runs it.
    static void Finish(const std::shared_ptr<Piece>& piece);

    // Runs what is handed still, then ends and joins the threads; a later
    // Hand makes them again.
    void Stop();

private:
    void Serve();

    std::mutex m_lock;
    std::condition_variable m_waiting;
    std::deque<std::shared_ptr<Piece>> m_queue;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    bool m_stopping = false;
};
