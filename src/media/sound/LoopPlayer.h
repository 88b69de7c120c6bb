#pragma once

#include "media/base/AudioFrame.h"
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace rz {

// The frame source of hold music: its samples, then a pause, over and over, for as long as
// the stream asks (one 160-sample 8 kHz frame every 20 ms). Safe from any thread.
class LoopPlayer {
public:
    using Frame = AudioFrame; // telephone audio: 8 kHz
    static constexpr std::size_t frameLength = 160;

    // The loop is the samples followed by pauseSeconds × 8000 zero samples (truncated; a
    // negative pause counts as none).
    LoopPlayer(std::span<const std::int16_t> samples, double pauseSeconds);

    // Frames run across the loop's end without a gap; an empty loop gives silence.
    Frame nextFrame();

private:
    std::mutex lock_;
    std::vector<std::int16_t> samples_;
    std::size_t position_ = 0;
};

} // namespace rz
