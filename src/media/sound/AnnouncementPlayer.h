#pragma once

#include "media/base/AudioFrame.h"
#include "media/sound/AnnouncementPlan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace rz {

// The frame source of an announcement: half a second of silence, the greeting, a beep when a
// message is to be recorded after a beep, then the ring-back tone (425 Hz, 1 s on, 4 s off)
// for "ringThrough", else silence. Install it as the stream's frame source; it is asked for
// one 160-sample 8 kHz frame every 20 ms on the stream's queue. Safe from any thread.
class AnnouncementPlayer {
public:
    using Frame = AudioFrame; // telephone audio: 8 kHz
    static constexpr std::size_t frameLength = 160;

    // Uses the plan's samples, action and beep flag.
    explicit AnnouncementPlayer(const AnnouncementPlan& plan);

    Frame nextFrame();
    // Called once, outside the player's lock, from the nextFrame() call that hands out the
    // last greeting sample; never after stop().
    void setOnGreetingFinished(std::function<void()> callback);
    // From now on only silence; the greeting-finished callback is dropped.
    void stop();

    // 1000 Hz for 0.45 s at 0.35 of full scale (3600 samples).
    static const std::vector<std::int16_t>& beepTone();
    // One 5-second cadence: 425 Hz for 1 s at 0.25 of full scale, then 4 s of silence.
    static const std::vector<std::int16_t>& ringback();

private:
    enum class Phase { greeting, beep, after };

    std::mutex lock_;
    std::vector<std::int16_t> greeting_;
    AnnouncementAction action_;
    bool beep_;
    std::size_t position_ = 0;
    Phase phase_ = Phase::greeting;
    std::size_t afterPosition_ = 0;
    bool finishedReported_ = false;
    bool stopped_ = false;
    std::function<void()> onGreetingFinished_;
};

} // namespace rz
