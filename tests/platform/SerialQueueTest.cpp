/*
 * Exercises the queue in real time, on a thread other than the test's. Work handed over by post,
 * postAfter or repeatStrict records what it saw in atomics or under a mutex, and the test polls
 * those through waitFor before it judges them. The polling matters because posting does not wait
 * for the work.
 */
#include "platform/engine/AsioQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace rz {
namespace serial_queue_test {

// Waits (bounded) until `count` reaches `want`.
template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 3000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(AsioQueue, RunsPostedWorkInOrderOnItsOwnThread)
{
    AsioQueue queue("reziziriza.test");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<bool> onQueue{true};
    for (int i = 0; i < 100; ++i) {
        queue.post([&, i] {
            // Once false it stays false, so a single piece of work run off the queue is enough to
            // fail the test.
            onQueue = onQueue && queue.isCurrent();
            std::lock_guard guard(mutex);
            order.push_back(i);
        });
    }
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard guard(mutex);
        return order.size() == 100;
    }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(AsioQueue, CancelledTimerNeverFires)
{
    AsioQueue queue("reziziriza.test");
    std::atomic<int> fired{0};
    auto timer = queue.postAfter(30ms, [&] { ++fired; });
    timer->cancel();
    std::atomic<bool> later{false};
    // This later timer marks the time: once it has fired at 60 ms, the cancelled one's 30 ms
    // deadline is well past.
    queue.postAfter(60ms, [&] { later = true; });
    ASSERT_TRUE(waitFor([&] { return later.load(); }));
    EXPECT_EQ(fired, 0);
}

TEST(AsioQueue, QueueReleasedFromItsOwnWorkDoesNotDeadlock)
{
    auto queue = std::make_shared<AsioQueue>("reziziriza.test");
    std::atomic<bool> ran{false};
    std::shared_ptr<AsioQueue> holder = queue;
    // The captures are references, so the work itself keeps no share of the queue. Whichever reset
    // comes last destroys it, and when that is this one, destruction happens on the queue's own
    // thread.
    queue->post([&holder, &ran] {
        holder.reset();
        ran = true;
    });
    queue.reset();
    ASSERT_TRUE(waitFor([&] { return ran.load(); }));
}

TEST(AsioQueue, RepeatingStrictTimerKeepsItsDeadlines)
{
    AsioQueue queue("reziziriza.test");
    std::mutex mutex;
    std::vector<SteadyTime> ticks;
    // The first tick is due at start itself, not one period later: tick 0 at start, tick 3 at
    // start + 30 ms.
    const SteadyTime start = SteadyClock::now() + 10ms;
    auto timer = queue.repeatStrict(start, 10ms, [&] {
        std::lock_guard guard(mutex);
        ticks.push_back(SteadyClock::now());
    });
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard guard(mutex);
        return ticks.size() >= 5;
    }));
    timer->cancel();
    std::lock_guard guard(mutex);
    // No tick comes before its deadline; each deadline is start + n × period.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i], start + i * 10ms);
}

} // namespace serial_queue_test
} // namespace rz
