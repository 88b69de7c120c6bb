#pragma once

#include "media/sound/AnnouncementAction.h"

#include <cstdint>
#include <vector>

namespace rz {

// One announcement to play on one call; made in memory only, never stored. The store makes
// it from a rule, the call controller hands it to the SIP client, whose announcement player
// plays it.
struct AnnouncementPlan {
    std::vector<std::int16_t> samples;  // the greeting, 8 kHz mono
    AnnouncementAction action = AnnouncementAction::record;
    int maxRecordingSeconds = 120;
    bool beep = true;
    // Played into a running conversation: after a ringThrough greeting the two-way audio
    // resumes at once. False for plans made from rules.
    bool resumeAfter = false;
};

} // namespace rz
