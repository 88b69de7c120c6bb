#pragma once

#include "store/account/CallMode.h"
#include "store/records/TimePoint.h"
#include "store/settings/AnnouncementRule.h"
#include "store/settings/AnnouncementSettings.h"
#include "store/settings/BusinessHours.h"
#include "store/settings/CallFilterSettings.h"
#include "store/settings/VacationSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace rz {

// Who calls, as the store knows the number; looked up once when the call arrives.
struct IncomingCaller {
    QString number;
    bool isVIP = false;
    // The number is on the block list (anonymous callers are judged by the settings).
    bool onBlockList = false;
};

// The settings that decide about an incoming call, as they stand when it arrives. Without a
// store the defaults hold: nothing answers, the computer rings.
struct IncomingCallSettings {
    CallMode mode = CallMode::sip;
    AnnouncementSettings announcements;
    VacationSettings vacation;
    BusinessHours businessHours;
    CallFilterSettings callFilter;
    bool callWaitingEnabled = true;
};

// A greeting that may answer the call.
struct PlannedAnnouncement {
    // The greeting and what follows it; none: a moment of silence, then the call ends.
    std::optional<AnnouncementRule> rule;
    AnnouncementAction action = AnnouncementAction::hangUp;
    // Why it answers ("Urlaub"), for the status line and the history row.
    std::optional<QString> reason;
    // The status line while it plays.
    QString status;

    bool operator==(const PlannedAnnouncement&) const = default;
};

// What meets an incoming call. The controller carries it out: it plays the first planned
// announcement whose greeting loads, and when none does (or none is planned) it does what
// `otherwise` says.
struct IncomingCallPlan {
    enum class Outcome {
        ring,   // the computer rings, and the no-answer rule may answer later
        refuse, // the call is turned away without a word
        knock,  // a call runs: the second caller knocks
        busy,   // a call runs and waiting is off: the caller is turned away as busy
    };

    bool blocked = false;
    std::vector<PlannedAnnouncement> announcements;
    Outcome otherwise = Outcome::ring;
    // While it rings: after how many seconds the no-answer rule answers; none: never.
    std::optional<int> noAnswerSeconds;

    bool operator==(const IncomingCallPlan&) const = default;
};

// Whether a call is already in progress when the new one arrives.
enum class LineUse { idle, inCall };

// The decision itself, a pure function of the caller, the moment, the settings and the line:
// blocked callers first (on the block list, or anonymous while those are blocked; in every
// mode, and during a call as well), then, for calls over the router from callers who
// are no VIP, the vacation, the closed business hours (public holidays included) and the
// immediate greeting, in that order; then the computer rings, with the no-answer rule
// behind it. Any other call that arrives during another knocks, or is busy when waiting is
// off.
IncomingCallPlan planIncomingCall(const IncomingCaller& caller, TimePoint moment, const IncomingCallSettings& settings,
                                  LineUse line);

} // namespace rz
