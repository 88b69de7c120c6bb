#pragma once

#include "platform/audio/AudioBackend.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rz::bench {

// Listens on a source of a sound server (a sink's monitor, a microphone line) and notes each
// onset: a sample louder than `detectLevel` after at least 200 ms of quieter ones, timed when
// it reached the source (the block's arrival less the source's latency: for a sink's monitor,
// when the sink plays it), with the peak of its first 50 ms.
class SoundOnsets {
public:
    using Clock = std::chrono::steady_clock;
    struct Onset {
        Clock::time_point at;
        float peak = 0;
    };

    SoundOnsets(AudioBackend& backend, const std::string& source, double rate, float detectLevel);
    ~SoundOnsets();
    SoundOnsets(const SoundOnsets&) = delete;
    SoundOnsets& operator=(const SoundOnsets&) = delete;

    bool running() const { return stream_ != nullptr; }
    // Stops listening; the onsets heard so far stay.
    void stop();
    std::vector<Onset> onsets() const;
    // The first onset after `from` and before `from + within`.
    std::optional<Clock::time_point> firstAfter(Clock::time_point from, Clock::duration within) const;

private:
    void take(const CaptureBuffer& buffer);

    const double rate_;
    const float detectLevel_;
    std::unique_ptr<CaptureStream> stream_;
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> lastLoud_;
    std::vector<Onset> onsets_;
};

} // namespace rz::bench
