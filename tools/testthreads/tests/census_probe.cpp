// Tests with known thread and program starts, for census_test.py: run with
// SUITE_THREAD_CENSUS set, the program's record must give each its count.
#include "run_to_end.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include <QFile>
#include <QThread>

TEST(Census, StartsNothing) { EXPECT_EQ(1 + 1, 2); }

TEST(Census, StartsTwoThreads)
{
    std::thread([] {}).join();
    std::thread([] {}).join();
}

TEST(Census, StartsAnAsyncTask)
{
    EXPECT_EQ(std::async(std::launch::async, [] { return 7; }).get(), 7);
}

TEST(Census, StartsAQThread)
{
    QThread* thread = QThread::create([] {});
    thread->start();
    EXPECT_TRUE(thread->wait(60000));
    delete thread;
}

// A program from outside the build is not the suite's; the probe itself is.
TEST(Census, StartsASystemProgram) { EXPECT_EQ(suite::test::RunProgram(QStringLiteral("/bin/true"), {}).exitCode, 0); }

TEST(Census, StartsTheSuitesOwnProgram)
{
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    EXPECT_EQ(suite::test::RunProgram(self, {QStringLiteral("--gtest_filter=Census.StartsNothing")}).exitCode, 0);
}

class CensusSetUp : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::thread([] {}).join();
    }
};

TEST_F(CensusSetUp, StartsNothingItself) {}

// A thread kept past the test that starts it, as a pool keeps its threads,
// and ended by the next test.
struct KeptThread {
    std::thread thread;
    std::promise<void> end;
};

KeptThread& TheKeptThread()
{
    static KeptThread kept;
    return kept;
}

TEST(CensusKept, LeavesAThreadRunning)
{
    std::shared_future<void> end = TheKeptThread().end.get_future().share();
    TheKeptThread().thread = std::thread([end] { end.wait(); });
}

TEST(CensusKept, EndsTheThreadLeftRunning)
{
    KeptThread& kept = TheKeptThread();
    if (!kept.thread.joinable())
        return;
    kept.end.set_value();
    kept.thread.join();
}
