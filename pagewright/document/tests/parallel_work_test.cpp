// Work beside the calling thread: each piece runs once, on a work thread
// while the caller does its part, and a piece that fails leaves the others
// done; work that waits for work finishes however few the threads are, and
// the threads are kept from one piece of work to the next.
#include "document/parallel_work.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

// Signals once; waits for the signal at most ten seconds.
class Signal {
public:
    void Give()
    {
        std::lock_guard lock(m_mutex);
        m_given = true;
        m_changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_given; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_given = false;
};

} // namespace

TEST(ParallelWork, TheWorkRunsBesideTheCallersPartAndIsDoneWhenItReturns)
{
    // The caller's part waits for the work to start: it returns only if
    // both run at once.
    Signal started;
    std::atomic<bool> finished{false};
    std::thread::id workThread;
    bool sawWork = false;
    RunBeside(
        [&] {
            workThread = std::this_thread::get_id();
            started.Give();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        },
        [&] { sawWork = started.Wait(); });
    EXPECT_TRUE(sawWork);
    EXPECT_TRUE(finished) << "done when RunBeside returns";
    EXPECT_NE(workThread, std::this_thread::get_id());

    bool ran = false;
    RunBeside({}, [&] { ran = true; });
    EXPECT_TRUE(ran) << "no work: the caller's part alone";
    RunBeside([] { throw std::bad_alloc(); }, [&] { ran = false; });
    EXPECT_FALSE(ran) << "failed work is left undone, the caller's part runs";
}

TEST(ParallelWork, EveryPieceRunsOnceAtTheSameTimeAndAFailureStopsNoOther)
{
    constexpr int kPieces = 6;
    std::mutex mutex;
    std::multiset<int> runs;
    std::set<std::thread::id> threads;
    std::atomic<int> waiting{0};
    Signal all;
    std::vector<std::function<void()>> work;
    for (int i = 0; i < kPieces; ++i) {
        work.push_back([&, i] {
            {
                std::lock_guard lock(mutex);
                runs.insert(i);
                threads.insert(std::this_thread::get_id());
            }
            // Each piece waits until every piece has started.
            if (++waiting == kPieces)
                all.Give();
            EXPECT_TRUE(all.Wait());
            if (i == 2)
                throw std::bad_alloc();
        });
    }
    // As many threads to work on as pieces besides the caller's.
    SetWorkThreads(kPieces - 1);
    RunTogether(work);
    SetWorkThreads(0);
    EXPECT_EQ(runs, (std::multiset<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(threads.size(), std::size_t(kPieces));
    EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "the last piece runs on the calling thread";
    RunTogether({});
}

TEST(ParallelWork, WorkWaitingForWorkFinishesOnFewThreadsAndTheThreadsAreKept)
{
    // The system's thread ids: a thread's library id may come back for a
    // thread made later.
    const auto threadId = [] { return long(syscall(SYS_gettid)); };
    constexpr int kRounds = 10;
    std::mutex mutex;
    std::set<long> threads;
    int inner = 0;
    const struct {
        const char* what;
        int threads;
    } cases[] = {{"one thread", 1}, {"two threads", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetWorkThreads(c.threads);
        inner = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Each piece hands out pieces of its own and waits for them,
            // more than there are threads to work on.
            std::vector<std::function<void()>> outer;
            for (int i = 0; i < 4; ++i) {
                outer.push_back([&] {
                    std::vector<std::function<void()>> pieces(3, [&] {
                        const std::lock_guard lock(mutex);
                        ++inner;
                        threads.insert(threadId());
                    });
                    RunTogether(pieces);
                });
            }
            RunTogether(outer);
        }
        EXPECT_EQ(inner, kRounds * 4 * 3);
    }
    SetWorkThreads(0);
    threads.erase(threadId());
    // Threads made afresh for each piece would be dozens (120 pieces); the
    // work threads are as many as the most any test here chose, and the
    // threads of RunBeside's answering work are not among them.
    EXPECT_LE(threads.size(), std::size_t(std::max(6, std::max(1, int(std::thread::hardware_concurrency())))));
}
