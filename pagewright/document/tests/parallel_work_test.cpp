// Work beside the calling thread: each piece runs once, on a thread of its
// own while the caller does its part, and a piece that fails leaves the
// others done.
#include "document/parallel_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <thread>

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
    RunTogether(work);
    EXPECT_EQ(runs, (std::multiset<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(threads.size(), std::size_t(kPieces));
    EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "the last piece runs on the calling thread";
    RunTogether({});
}
