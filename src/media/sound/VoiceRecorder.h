#pragma once

#include "media/base/AudioFrame.h"
#include "media/resample/FrameResampler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace rz {

// The answering machine's sink: install append() as (part of) the stream's audio handler and
// it keeps the caller's frames as 8 kHz samples until its limit. What reached the limit is
// kept; only audio beyond it is dropped. Safe from any thread.
class VoiceRecorder {
public:
    // Keeps at most max(maxSeconds, 5) × 8000 samples and reserves room for up to 60 s at
    // once, so that appending on the playout clock does not reallocate for usual messages.
    explicit VoiceRecorder(int maxSeconds);

    // One received frame, brought to 8 kHz first (by a FrameResampler) when it comes at
    // another rate.
    void append(const AudioFrame& frame);
    // Everything recorded so far; the recorder is empty afterwards.
    std::vector<std::int16_t> takeSamples();

    std::size_t maxSamples() const { return maxSamples_; }

private:
    std::mutex lock_;
    std::vector<std::int16_t> samples_;
    std::unique_ptr<FrameResampler> resampler_;
    const std::size_t maxSamples_;
};

} // namespace rz
