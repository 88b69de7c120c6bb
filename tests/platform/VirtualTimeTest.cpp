/*
 * Tests queues whose clock is moved by the test, so deadlines can be compared exactly instead of
 * within a tolerance. Several queues made from one VirtualTime share its clock. Work posted to
 * them runs when the test calls advance, runDue or runUntil, which is why results are read
 * straight after those calls.
 */
#include "platform/engine/VirtualTime.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace rz {
namespace virtual_time_test {

TEST(VirtualTime, RunsJobsOfAllQueuesInDeadlineOrder)
{
    auto time = VirtualTime::create();
    auto a = time->makeQueue("a");
    auto b = time->makeQueue("b");
    std::vector<std::string> log;
    a->postAfter(30ms, [&] { log.push_back("a30"); });
    b->postAfter(10ms, [&] { log.push_back("b10"); });
    a->post([&] { log.push_back("a0"); });
    // Same deadline as the job before it, so the expected log also pins the tie: first posted,
    // first run.
    b->postAfter(10ms, [&] { log.push_back("b10'"); });

    time->advance(20ms);
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b10", "b10'"}));
    time->advance(10ms);
    EXPECT_EQ(log.back(), "a30");
}

TEST(VirtualTime, QueueKnowsWhenItRuns)
{
    auto time = VirtualTime::create();
    auto a = time->makeQueue("a");
    auto b = time->makeQueue("b");
    // Both start at the opposite of what is expected, so a job that never ran fails the test too.
    bool aInA = false, bInA = true;
    a->post([&] {
        aInA = a->isCurrent();
        bInA = b->isCurrent();
    });
    time->runDue();
    EXPECT_TRUE(aInA);
    EXPECT_FALSE(bInA);
    EXPECT_FALSE(a->isCurrent());
}

TEST(VirtualTime, StrictRepeatTicksAtEveryPeriodWithoutDrift)
{
    auto time = VirtualTime::create();
    auto q = time->makeQueue("pace");
    const SteadyTime start = time->now();
    std::vector<SteadyTime> ticks;
    // The first tick comes one period after now, and a deadline equal to the end of the advance
    // still counts: 20, 40, 60, 80 and 100 ms make five.
    auto timer = q->repeatEvery(20ms, [&] { ticks.push_back(time->now()); });
    time->advance(100ms);
    ASSERT_EQ(ticks.size(), 5u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], start + (i + 1) * 20ms);
    timer->cancel();
    time->advance(100ms);
    EXPECT_EQ(ticks.size(), 5u);
}

TEST(VirtualTime, TimerCancelledInsideItsOwnTickStops)
{
    auto time = VirtualTime::create();
    auto q = time->makeQueue("q");
    int count = 0;
    std::shared_ptr<Timer> timer;
    // The callback captures the variable by reference because the handle is assigned only after
    // repeatEvery returns; the first tick waits for advance, when it is set.
    timer = q->repeatEvery(10ms, [&] {
        if (++count == 3)
            timer->cancel();
    });
    time->advance(1s);
    EXPECT_EQ(count, 3);
}

TEST(VirtualTime, TimerHandleMayOutliveItsClock)
{
    std::shared_ptr<Timer> timer;
    {
        auto time = VirtualTime::create();
        auto q = time->makeQueue("q");
        timer = q->postAfter(10ms, [] {});
    }
    timer->cancel(); // the clock and its lock are gone: nothing to call off, no crash
}

TEST(VirtualTime, RunUntilPicksUpWorkPostedFromAnotherThread)
{
    auto time = VirtualTime::create();
    auto q = time->makeQueue("q");
    bool delivered = false;
    std::thread other([&] {
        std::this_thread::sleep_for(20ms);
        q->post([&] { delivered = true; });
    });
    // The post arrives some 20 ms into the other thread's life, so runUntil has to notice work
    // that was not queued when it began.
    EXPECT_TRUE(time->runUntil([&] { return delivered; }, 1s, 3000ms));
    other.join();
}

} // namespace virtual_time_test
} // namespace rz
