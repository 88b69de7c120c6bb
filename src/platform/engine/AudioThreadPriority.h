#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include <sys/types.h>

namespace rz {

// How an audio thread was raised.
enum class AudioThreadGrant {
    realtime,        // round-robin real-time scheduling, set by the thread itself (RLIMIT_RTPRIO)
    realtimeKit,     // the same, granted by RealtimeKit on the system bus
    nice,            // a lower nice value, set by the thread itself (RLIMIT_NICE)
    realtimeKitNice, // a lower nice value, granted by RealtimeKit
    unchanged,       // nothing was allowed: the thread runs as it was
};

// Raises the threads a call's sound depends on (the send and playout clocks, capture and voice
// processing, the sound server client's thread), so that programs at ordinary priority that
// keep every processor busy cannot delay them by tens of milliseconds, which the speaker
// would play as a gap. The ways are tried in this order:
//   1. SCHED_RR at a modest priority, set directly: where RLIMIT_RTPRIO (or root) allows it;
//   2. the same through RealtimeKit (org.freedesktop.RealtimeKit1), as a desktop's own sound
//      server gets it;
//   3. a lower nice value, set directly: where RLIMIT_NICE allows it;
//   4. the same through RealtimeKit (MakeThreadHighPriority);
//   5. none: the thread runs on unchanged, and the log says so once. A call never fails here.
//
// Real-time threads are kept safe: before the first is asked for, the process's RLIMIT_RTTIME
// is lowered to `realtimeBudget` of processor time without a blocking call (RealtimeKit
// refuses a process without such a limit), so a thread stuck in a loop is stopped by the
// kernel instead of holding a processor; the priority stays below the sound server's own (5);
// and children started later do not inherit any of it (SCHED_RESET_ON_FORK).
class AudioThreadPriority {
public:
    static constexpr int realtimePriority = 4;
    static constexpr int niceValue = -11;
    static constexpr std::chrono::microseconds realtimeBudget{200000};

    // The operating system's side of each way; tests hand in one that refuses.
    class System {
    public:
        virtual ~System() = default;
        // The kernel's id of the calling thread.
        virtual pid_t threadId() = 0;
        // Lowers RLIMIT_RTTIME to at most `budget`; false when it cannot be set.
        virtual bool limitRealtimeBudget(std::chrono::microseconds budget) = 0;
        // The calling thread; false when refused.
        virtual bool setRoundRobin(int priority) = 0;
        virtual bool setNice(int nice) = 0;
        // RealtimeKit's MakeThreadRealtime and MakeThreadHighPriority for `thread` of this
        // process; false when the bus or the service is missing or refuses.
        virtual bool realtimeKitRoundRobin(pid_t thread, int priority) = 0;
        virtual bool realtimeKitNice(pid_t thread, int nice) = 0;
        virtual void log(const std::string& line) = 0;
    };

    explicit AudioThreadPriority(std::unique_ptr<System> system);
    ~AudioThreadPriority();
    AudioThreadPriority(const AudioThreadPriority&) = delete;
    AudioThreadPriority& operator=(const AudioThreadPriority&) = delete;

    // The process's own, on the real system; its log is standard error.
    static AudioThreadPriority& shared();
    // The real system's side, for a caller with a log of its own.
    static std::unique_ptr<System> realSystem();

    // Raises the calling thread as far as it is allowed; `label` names it in the log.
    AudioThreadGrant raiseThisThread(const std::string& label);

private:
    std::mutex mutex_;
    std::unique_ptr<System> system_;
    bool budgetAsked_ = false;
    bool budgetSet_ = false;
    bool told_ = false;
};

// AudioThreadPriority::shared().raiseThisThread(label): the production audio-thread hook.
void raiseAudioThread(const std::string& label);

} // namespace rz
