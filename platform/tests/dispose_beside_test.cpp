// Disposals run on a thread of their own, in the order given, and what they
// hold ends there.
#include "platform/dispose_beside.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Notes the thread it ends on.
struct Held {
    explicit Held(std::thread::id& endedOn) : m_endedOn(endedOn) {}
    ~Held() { m_endedOn = std::this_thread::get_id(); }
    std::thread::id& m_endedOn;
};

} // namespace

TEST(DisposeBeside, DisposalsRunInTheirOrderOnAnotherThreadWhereWhatTheyHoldEnds)
{
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread::id> endedOn(20);
    for (int i = 0; i < 20; ++i) {
        auto held = std::make_shared<Held>(endedOn[std::size_t(i)]);
        platform::DisposeBeside([i, &lock, &order, &ranOn, held = std::move(held)] {
            const std::lock_guard guard(lock);
            order.push_back(i);
            ranOn.push_back(std::this_thread::get_id());
        });
    }
    platform::WaitForDisposals();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[std::size_t(i)], i);
        EXPECT_NE(ranOn[std::size_t(i)], std::this_thread::get_id());
        EXPECT_EQ(endedOn[std::size_t(i)], ranOn[std::size_t(i)]) << i;
    }
}
