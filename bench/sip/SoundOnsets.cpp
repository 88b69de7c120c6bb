/*
 * Records a source and turns its samples into a list of timed onsets. The capture callback runs
 * take(), which appends under the mutex that onsets() and firstAfter() also lock, so callers can
 * read while recording goes on.
 */
#include "SoundOnsets.h"

#include <cmath>
#include <cstdio>

namespace rz::bench {

using namespace std::chrono_literals;

SoundOnsets::SoundOnsets(AudioBackend& backend, const std::string& source, double rate, float detectLevel)
    : rate_(rate), detectLevel_(detectLevel)
{
    std::string error;
    stream_ = backend.openCapture(
        source, {rate, 1}, [this](CaptureBuffer buffer) { take(buffer); }, nullptr, error);
    if (!stream_)
        std::fprintf(stderr, "cannot record %s: %s\n", source.c_str(), error.c_str());
}

SoundOnsets::~SoundOnsets()
{
    // The callback uses the mutex and the list, which are destroyed before stream_, so the stream
    // has to end first.
    stop();
}

void SoundOnsets::stop()
{
    if (stream_)
        stream_->stop();
    stream_.reset();
}

std::vector<SoundOnsets::Onset> SoundOnsets::onsets() const
{
    std::lock_guard guard(mutex_);
    return onsets_;
}

std::optional<SoundOnsets::Clock::time_point> SoundOnsets::firstAfter(Clock::time_point from, Clock::duration within) const
{
    std::lock_guard guard(mutex_);
    for (const Onset& onset : onsets_)
        if (onset.at > from && onset.at < from + within)
            return onset.at;
    return std::nullopt;
}

void SoundOnsets::take(const CaptureBuffer& buffer)
{
    const auto arrival = Clock::now();
    const auto* samples = reinterpret_cast<const float*>(buffer.data.data());
    // A block arriving at 500 ms with a delay of 40 ms began at 460 ms; at 16000 Hz its sample 160
    // is timed 470 ms.
    const auto first = arrival - std::chrono::duration_cast<Clock::duration>(buffer.delay);
    std::lock_guard guard(mutex_);
    for (std::uint32_t i = 0; i < buffer.frames; ++i) {
        const float level = std::abs(samples[i]);
        if (level <= detectLevel_)
            continue;
        const auto at = first + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / rate_));
        // The gap runs from the last loud sample, so a steady tone stays one onset. The first loud
        // sample always adds one, so back() below is valid.
        if (!lastLoud_ || at - *lastLoud_ > 200ms)
            onsets_.push_back(Onset{at, 0});
        lastLoud_ = at;
        if (at - onsets_.back().at < 50ms)
            onsets_.back().peak = std::max(onsets_.back().peak, level);
    }
}

} // namespace rz::bench
