/*
 * Raises the calling thread by trying real-time scheduling before nice values, each first by a
 * direct kernel call and then through RealtimeKit, and stops at the first way that is granted.
 * raiseThisThread holds one mutex for the whole attempt, which serialises the RealtimeKit client
 * and guards the flags shared by all callers. The limit on processor time is set before any
 * real-time request, and its result is remembered for later threads. The grant then becomes German
 * log text, written at most once per object.
 */
#include "platform/engine/AudioThreadPriority.h"

#include "platform/engine/RealtimeKit.h"

#include <cerrno>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace rz {

namespace audio_thread_priority {

// The kernel's own calls on the calling thread, and RealtimeKit on the system bus.
class KernelSystem : public AudioThreadPriority::System {
public:
    pid_t threadId() override { return ::gettid(); }

    bool limitRealtimeBudget(std::chrono::microseconds budget) override
    {
        rlimit limit{};
        if (::getrlimit(RLIMIT_RTTIME, &limit) != 0)
            return false;
        // An unprivileged process may lower its hard limit but not raise it. With a budget of
        // 200000, an infinite hard limit becomes 200000 for both soft and hard, while a hard limit
        // of 100000 stays and only the soft one is set to it.
        const auto wanted = rlim_t(budget.count());
        // Lowering is always allowed; a tighter limit already set stays.
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
            limit.rlim_cur = limit.rlim_max;
        else
            limit.rlim_cur = limit.rlim_max = wanted;
        return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
    }

    bool setRoundRobin(int priority) override
    {
        sched_param parameter{};
        parameter.sched_priority = priority;
        // 0: the calling thread (Linux schedules threads one by one).
        return ::sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &parameter) == 0;
    }

    bool setNice(int nice) override
    {
        // On Linux this call accepts a thread id and changes that one thread, not the whole
        // process. The scheduler call after it only adds the reset for children, so its result is
        // ignored and the nice value still counts as granted.
        if (::setpriority(PRIO_PROCESS, id_t(::gettid()), nice) != 0)
            return false;
        // A child started from this thread begins at nice 0 again.
        sched_param parameter{};
        ::sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &parameter);
        return true;
    }

    bool realtimeKitRoundRobin(pid_t thread, int priority) override
    {
        return realtimeKit_.makeThreadRealtime(thread, priority);
    }

    bool realtimeKitNice(pid_t thread, int nice) override { return realtimeKit_.makeThreadHighPriority(thread, nice); }

    void log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }

private:
    RealtimeKit realtimeKit_;
};

// An empty text means there is nothing to report, which is the case for both real-time grants.
std::string grantText(AudioThreadGrant grant)
{
    switch (grant) {
    case AudioThreadGrant::nice:
        return "Audio-Threads laufen mit Nice-Wert " + std::to_string(AudioThreadPriority::niceValue)
            + " statt in Echtzeit (RLIMIT_RTPRIO und RealtimeKit erlauben es nicht).";
    case AudioThreadGrant::realtimeKitNice:
        return "Audio-Threads laufen mit Nice-Wert " + std::to_string(AudioThreadPriority::niceValue)
            + " über RealtimeKit statt in Echtzeit.";
    case AudioThreadGrant::unchanged:
        return "Audio-Threads laufen mit gewöhnlicher Priorität: weder Echtzeit (RLIMIT_RTPRIO, RealtimeKit) noch ein "
               "niedrigerer Nice-Wert (RLIMIT_NICE) sind erlaubt; unter Last kann der Ton eines Gesprächs Lücken haben.";
    case AudioThreadGrant::realtime:
    case AudioThreadGrant::realtimeKit:
        break;
    }
    return {};
}

} // namespace audio_thread_priority

AudioThreadPriority::AudioThreadPriority(std::unique_ptr<System> system) : system_(std::move(system)) {}

AudioThreadPriority::~AudioThreadPriority() = default;

AudioThreadPriority& AudioThreadPriority::shared()
{
    // Never destroyed: audio threads may still ask while static objects are torn down.
    static auto* priority = new AudioThreadPriority(realSystem());
    return *priority;
}

std::unique_ptr<AudioThreadPriority::System> AudioThreadPriority::realSystem()
{
    return std::make_unique<audio_thread_priority::KernelSystem>();
}

AudioThreadGrant AudioThreadPriority::raiseThisThread(const std::string& label)
{
    // Held across the bus calls too, so a second audio thread waits here until the first one has
    // its answer.
    std::lock_guard guard(mutex_);
    // Asked once per object. A failure rules out both real-time ways for every later thread, but
    // the two nice ways are still tried.
    if (!budgetAsked_) {
        budgetAsked_ = true;
        budgetSet_ = system_->limitRealtimeBudget(realtimeBudget);
    }
    AudioThreadGrant grant = AudioThreadGrant::unchanged;
    // RealtimeKit is called over the bus and cannot tell which thread asks, so the kernel id is
    // read here, on the thread to be raised.
    const pid_t thread = system_->threadId();
    // Without a bound on its processor time no thread is made real-time.
    if (budgetSet_ && system_->setRoundRobin(realtimePriority))
        grant = AudioThreadGrant::realtime;
    else if (budgetSet_ && system_->realtimeKitRoundRobin(thread, realtimePriority))
        grant = AudioThreadGrant::realtimeKit;
    else if (system_->setNice(niceValue))
        grant = AudioThreadGrant::nice;
    else if (system_->realtimeKitNice(thread, niceValue))
        grant = AudioThreadGrant::realtimeKitNice;
    const std::string text = audio_thread_priority::grantText(grant);
    // Only the first thread that misses real-time is logged; later ones stay silent even when
    // their grant differs.
    if (!text.empty() && !told_) {
        told_ = true;
        system_->log(text + " (zuerst: " + label + ")");
    }
    return grant;
}

void raiseAudioThread(const std::string& label)
{
    AudioThreadPriority::shared().raiseThisThread(label);
}

} // namespace rz
