#pragma once

#include "media/sound/AnnouncementPlan.h"
#include "media/sound/AnnouncementPlayer.h"
#include "media/sound/VoiceRecorder.h"
#include "platform/engine/SerialQueue.h"

#include <memory>

namespace rz {

// One announcement playing on one call dialog, which holds it as long as it is live. A run
// never restarts: a new announcement on the same dialog is a new run. Everything that comes
// later (the greeting's end, a timer) first checks that the dialog still holds this very run.
// Private to the SIP client and touched only on its queue.
struct AnnouncementRun {
    AnnouncementRun(AnnouncementPlan plan, std::shared_ptr<AnnouncementPlayer> player) : plan(std::move(plan)), player(std::move(player)) {}

    const AnnouncementPlan plan;
    // The dialog's frame source while the run is live.
    const std::shared_ptr<AnnouncementPlayer> player;
    // Fed with the caller's frames from the end of the greeting on (action "record").
    std::shared_ptr<VoiceRecorder> recorder;
    // The pending end: the hang-up delay, or the recording limit.
    std::shared_ptr<Timer> maxTimer;
    bool greetingDone = false;
    // The recording limit ended the run: the caller was still speaking, so what was recorded
    // is a message even when it is short.
    bool limitReached = false;
};

} // namespace rz
