// Work on the loop thread of the audio engine's PulseAudio connection, where a call's playout
// clock ticks. The loop runs without a server, so none is started here.
#include "platform/audio/PulseConnection.h"
#include "platform/audio/PulseLoopQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace rz::test::pulse_loop_queue_test {

using namespace std::chrono_literals;

// What ran on the queue, noted from the loop thread and waited for from the test's.
struct Notes {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;
    bool offTheLoop = false;

    void note(const PulseLoopQueue& queue, std::string name)
    {
        std::lock_guard guard(mutex);
        offTheLoop = offTheLoop || !queue.isCurrent();
        names.push_back(std::move(name));
        changed.notify_all();
    }
    // Waits (bounded) until `count` pieces of work have run.
    std::vector<std::string> waitFor(std::size_t count)
    {
        std::unique_lock guard(mutex);
        changed.wait_for(guard, 5s, [&] { return names.size() >= count; });
        return names;
    }
};

class PulseLoopQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<PulseConnection> connection = PulseConnection::shared(PulseConnection::Options{});
    std::shared_ptr<PulseLoopQueue> queue = PulseLoopQueue::on(connection, "reziziriza.pulse");
    Notes notes;
};

TEST_F(PulseLoopQueueTest, PostedWorkRunsOnTheLoopInTheOrderPosted)
{
    ASSERT_TRUE(queue);
    EXPECT_FALSE(queue->isCurrent());
    for (const char* name : {"a", "b", "c"}) {
        queue->post([this, name] {
            notes.note(*queue, name);
            // Work posted by work runs after what was posted before it.
            if (std::string(name) == "a")
                queue->post([this] { notes.note(*queue, "from a"); });
        });
    }
    std::vector<std::string> ran = notes.waitFor(4);
    // "a" may run before "b" is posted, and what it posted then before "b" too.
    const auto fromA = std::find(ran.begin(), ran.end(), "from a");
    ASSERT_NE(fromA, ran.end());
    EXPECT_GT(fromA - ran.begin(), 0);
    ran.erase(fromA);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(notes.offTheLoop);
}

TEST_F(PulseLoopQueueTest, TimedWorkRunsInTheOrderOfItsDeadlinesNotBeforeThemAndACancelledOneNever)
{
    ASSERT_TRUE(queue);
    const SteadyTime start = queue->now();
    std::vector<SteadyTime> ranAt(3);
    auto at = [&](int index, Duration after) {
        return queue->postAt(start + after, [&, index] {
            ranAt[std::size_t(index)] = queue->now();
            notes.note(*queue, std::to_string(index));
        });
    };
    auto late = at(2, 60ms);
    auto cancelled = at(1, 20ms);
    auto early = at(0, 10ms);
    cancelled->cancel();
    // Cancelled from the loop itself, too, by work that runs before it.
    auto alsoCancelled = queue->postAt(start + 40ms, [&] { notes.note(*queue, "never"); });
    queue->postAt(start + 30ms, [&] { alsoCancelled->cancel(); });
    EXPECT_EQ(notes.waitFor(2), (std::vector<std::string>{"0", "2"}));
    EXPECT_GE(ranAt[0], start + 10ms);
    EXPECT_GE(ranAt[2], start + 60ms);
    EXPECT_FALSE(notes.offTheLoop);
}

TEST_F(PulseLoopQueueTest, AStrictClockKeepsItsDeadlinesAndStopsWhenCancelled)
{
    ASSERT_TRUE(queue);
    const SteadyTime first = queue->now() + 5ms;
    std::vector<SteadyTime> ticks; // with notes.mutex
    auto clock = queue->repeatStrict(first, 10ms, [&] {
        const SteadyTime now = queue->now();
        {
            std::lock_guard guard(notes.mutex);
            ticks.push_back(now);
        }
        notes.note(*queue, "tick");
    });
    notes.waitFor(5);
    clock->cancel();
    std::size_t atCancel;
    {
        std::lock_guard guard(notes.mutex);
        atCancel = ticks.size();
    }
    // Ticks more would have come by now.
    std::this_thread::sleep_for(30ms);
    std::lock_guard guard(notes.mutex);
    EXPECT_EQ(ticks.size(), atCancel);
    ASSERT_GE(ticks.size(), 5u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i], first + 10ms * int(i)) << "tick " << i;
    EXPECT_FALSE(notes.offTheLoop);
}

} // namespace rz::test::pulse_loop_queue_test
