#include "platform/engine/AsioQueue.h"
#include "platform/engine/AudioThreadPriority.h"

#include <gtest/gtest.h>

#include <future>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace rz {
namespace audio_thread_priority_test {

// An operating system that refuses what a case says and notes every request in order.
class RefusingSystem : public AudioThreadPriority::System {
public:
    struct Refusals {
        bool budget = false;
        bool roundRobin = false;
        bool realtimeKit = false;
        bool nice = false;
        bool realtimeKitNice = false;
    };
    RefusingSystem(Refusals refusals, std::vector<std::string>& calls, std::vector<std::string>& log)
        : refusals_(refusals), calls_(calls), log_(log)
    {
    }

    pid_t threadId() override { return 4711; }
    bool limitRealtimeBudget(std::chrono::microseconds budget) override
    {
        return answer("budget " + std::to_string(budget.count()), refusals_.budget);
    }
    bool setRoundRobin(int priority) override { return answer("SCHED_RR " + std::to_string(priority), refusals_.roundRobin); }
    bool realtimeKitRoundRobin(pid_t thread, int priority) override
    {
        return answer("MakeThreadRealtime " + std::to_string(thread) + " " + std::to_string(priority), refusals_.realtimeKit);
    }
    bool setNice(int nice) override { return answer("nice " + std::to_string(nice), refusals_.nice); }
    bool realtimeKitNice(pid_t thread, int nice) override
    {
        return answer("MakeThreadHighPriority " + std::to_string(thread) + " " + std::to_string(nice), refusals_.realtimeKitNice);
    }
    void log(const std::string& line) override { log_.push_back(line); }

private:
    // Notes the call and grants it unless the case refuses it.
    bool answer(std::string call, bool refused)
    {
        calls_.push_back(std::move(call));
        return !refused;
    }

    Refusals refusals_;
    std::vector<std::string>& calls_;
    std::vector<std::string>& log_;
};

struct FallbackCase {
    const char* name;
    RefusingSystem::Refusals refusals;
    AudioThreadGrant grant;
    std::vector<std::string> calls; // for the first thread; the budget is asked for only then
    bool logged;
};

TEST(AudioThreadPriority, TriesEachWayInTurnAndTellsOnceWhenNotRealTime)
{
    const std::string budget = "budget 200000";
    const std::string rr = "SCHED_RR 4";
    const std::string kit = "MakeThreadRealtime 4711 4";
    const std::string nice = "nice -11";
    const std::string kitNice = "MakeThreadHighPriority 4711 -11";
    const std::vector<FallbackCase> cases = {
        {"everything allowed", {}, AudioThreadGrant::realtime, {budget, rr}, false},
        {"no RLIMIT_RTPRIO", {.roundRobin = true}, AudioThreadGrant::realtimeKit, {budget, rr, kit}, false},
        {"real time refused", {.roundRobin = true, .realtimeKit = true}, AudioThreadGrant::nice, {budget, rr, kit, nice}, true},
        // Without a bound on a real-time thread's processor time, neither way is tried.
        {"no RLIMIT_RTTIME", {.budget = true}, AudioThreadGrant::nice, {budget, nice}, true},
        {"no RLIMIT_NICE either",
         {.roundRobin = true, .realtimeKit = true, .nice = true},
         AudioThreadGrant::realtimeKitNice,
         {budget, rr, kit, nice, kitNice},
         true},
        {"nothing allowed",
         {.roundRobin = true, .realtimeKit = true, .nice = true, .realtimeKitNice = true},
         AudioThreadGrant::unchanged,
         {budget, rr, kit, nice, kitNice},
         true},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        std::vector<std::string> log;
        AudioThreadPriority priority(std::make_unique<RefusingSystem>(c.refusals, calls, log));
        EXPECT_EQ(priority.raiseThisThread("reziziriza.rtp.pace"), c.grant);
        EXPECT_EQ(calls, c.calls);
        // A second thread goes the same way and is not told about again.
        calls.clear();
        EXPECT_EQ(priority.raiseThisThread("reziziriza.capture"), c.grant);
        std::vector<std::string> again(c.calls.begin() + 1, c.calls.end());
        EXPECT_EQ(calls, again);
        ASSERT_EQ(log.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(log[0].find("reziziriza.rtp.pace"), std::string::npos) << log[0];
        }
    }
}

// What the calling thread now has, as the kernel reports it.
struct Scheduling {
    int policy = -1;
    int priority = -1;
    int nice = 0;
};

Scheduling thisThread()
{
    Scheduling s;
    s.policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    sched_param parameter{};
    ::sched_getparam(0, &parameter);
    s.priority = parameter.sched_priority;
    s.nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    return s;
}

// On this machine: whichever way the limits allow, the thread has what the grant says, and a
// real-time thread is bounded by RLIMIT_RTTIME. (Run as root or with RLIMIT_RTPRIO, this is
// SCHED_RR; as an ordinary user without RealtimeKit, a nice value or nothing.)
TEST(AudioThreadPriority, TheThreadGetsWhatTheGrantSays)
{
    AudioThreadPriority priority(AudioThreadPriority::realSystem());
    std::promise<std::pair<AudioThreadGrant, Scheduling>> result;
    std::thread([&] {
        const AudioThreadGrant grant = priority.raiseThisThread("reziziriza.test");
        result.set_value({grant, thisThread()});
    }).join();
    const auto [grant, scheduling] = result.get_future().get();
    switch (grant) {
    case AudioThreadGrant::realtime:
    case AudioThreadGrant::realtimeKit: {
        EXPECT_EQ(scheduling.policy, SCHED_RR);
        EXPECT_EQ(scheduling.priority, AudioThreadPriority::realtimePriority);
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_RTTIME, &limit), 0);
        EXPECT_LE(limit.rlim_max, rlim_t(AudioThreadPriority::realtimeBudget.count()));
        EXPECT_LE(limit.rlim_cur, limit.rlim_max);
        break;
    }
    case AudioThreadGrant::nice:
    case AudioThreadGrant::realtimeKitNice:
        EXPECT_EQ(scheduling.policy, SCHED_OTHER);
        EXPECT_EQ(scheduling.nice, AudioThreadPriority::niceValue);
        break;
    case AudioThreadGrant::unchanged:
        EXPECT_EQ(scheduling.policy, SCHED_OTHER);
        break;
    }
    // The thread that asked is the only one raised.
    const Scheduling mine = thisThread();
    EXPECT_EQ(mine.policy, SCHED_OTHER);
}

// An audio queue's thread runs the hook before any work; an ordinary queue's never does.
TEST(AudioThreadPriority, AnAudioQueueRunsTheHookOnItsThreadFirst)
{
    // Declared before the queues, whose threads use them until the queues are gone.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> hooked;
    std::promise<std::pair<std::size_t, std::thread::id>> first;
    std::promise<void> plainRan;
    auto queues = realQueues([&](const std::string& label) {
        std::lock_guard guard(mutex);
        hooked.emplace_back(label, std::this_thread::get_id());
    });
    auto audio = queues->makeAudioQueue("reziziriza.audio");
    auto plain = queues->makeQueue("reziziriza.plain");
    audio->post([&] {
        std::lock_guard guard(mutex);
        first.set_value({hooked.size(), std::this_thread::get_id()});
    });
    plain->post([&] { plainRan.set_value(); });
    auto firstRan = first.get_future();
    auto plainDone = plainRan.get_future();
    ASSERT_EQ(firstRan.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ASSERT_EQ(plainDone.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [hooksBefore, workThread] = firstRan.get();
    EXPECT_EQ(hooksBefore, 1u);
    std::lock_guard guard(mutex);
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0].first, "reziziriza.audio");
    EXPECT_EQ(hooked[0].second, workThread);
}

} // namespace audio_thread_priority_test
} // namespace rz
