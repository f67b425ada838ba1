// Linked into every test program that links the report document library
// (suite_test_support in its CMakeLists): the print and export work threads
// end with each test. The program keeps them for the next piece of work; in
// a test program the next piece would belong to a later test, done on a
// thread an earlier test started, so which test starts the threads would
// hang on the order the tests run in (the thread census would name a
// different one each time, tools/testthreads/thread_census.cpp).
#include "work_pool.h"

#include <gtest/gtest.h>

namespace {

class WorkThreadsEndWithTheTest : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo&) override { WorkPool::Shared().Stop(); }
    // Work handed by a suite's set-up or tear-down.
    void OnTestSuiteEnd(const testing::TestSuite&) override { WorkPool::Shared().Stop(); }
};

[[maybe_unused]] const bool g_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new WorkThreadsEndWithTheTest);
    return true;
}();

} // namespace
