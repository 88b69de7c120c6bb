#pragma once

#include "calls/GuardedTimers.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace rz {

// The notifications of missed calls, gathered: each missed call is told a moment later, once
// no other has followed for `quiet` (at the latest `longest` after the first), so a burst of
// callers gives one notification with the count instead of one per call, and a desktop is
// never flooded. A single missed call is told as it was given; several as
// "3 verpasste Anrufe" with the latest callers ("Anna Berg, 0401234567, Carla und 2 weitere
// Anrufer"). Runs on the controller's main queue.
class MissedCallNotices {
public:
    struct Notice {
        QString title;
        QString number;
        // How the notification names the caller ("Anna Berg", "0401234567").
        QString caller;
        QString body;
        friend bool operator==(const Notice&, const Notice&) = default;
    };
    using Show = std::function<void(const Notice&)>;

    static constexpr std::chrono::milliseconds quiet{1500};
    static constexpr std::chrono::milliseconds longest{10000};

    MissedCallNotices(GuardedTimers timers, Show show) : timers_(std::move(timers)), show_(std::move(show)) {}
    ~MissedCallNotices() { GuardedTimers::cancel(timer_); }
    MissedCallNotices(const MissedCallNotices&) = delete;
    MissedCallNotices& operator=(const MissedCallNotices&) = delete;

    void add(Notice notice);
    // The one notice for what was gathered, oldest first: a single one as it is; several with
    // their count, the number when all came from one, and up to three callers, newest first.
    static Notice summary(const std::vector<Notice>& gathered);

private:
    void tell();

    GuardedTimers timers_;
    Show show_;
    std::vector<Notice> gathered_;
    SteadyTime firstAt_{};
    std::shared_ptr<Timer> timer_;
};

} // namespace rz
