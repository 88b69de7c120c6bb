#include "media/resample/FrameResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rz {

FrameResampler::FrameResampler(int inputRate, int outputRate)
    : inputRate_(inputRate), outputRate_(outputRate), converter_(inputRate, outputRate)
{
}

AudioFrame FrameResampler::convert(const AudioFrame& frame)
{
    if (frame.sampleRate != inputRate_ || inputRate_ <= 0) {
        const std::size_t length = frame.sampleRate > 0 ? frame.size() * std::size_t(outputRate_) / std::size_t(frame.sampleRate) : 0;
        return {outputRate_, std::vector<std::int16_t>(length, 0)};
    }
    // Whole output samples owed for all input so far: no drift however the rates divide.
    samplesIn_ += std::int64_t(frame.size());
    const std::int64_t owed = samplesIn_ * outputRate_ / inputRate_;
    const auto count = std::size_t(std::max<std::int64_t>(0, owed - samplesOut_));
    const bool first = samplesOut_ == 0;
    samplesOut_ += std::int64_t(count);

    std::vector<float> input(frame.size());
    std::transform(frame.begin(), frame.end(), input.begin(), [](std::int16_t s) { return float(s) / 32768.0f; });
    const std::vector<float> converted = converter_.process(input);
    if (first && converted.size() < count) {
        // The filter's delay: the start is held at the first value rather than at zero, so
        // that a steady signal comes out steady from its first sample.
        pending_.insert(pending_.end(), count - converted.size(), converted.empty() ? 0.0f : converted.front());
    }
    pending_.insert(pending_.end(), converted.begin(), converted.end());
    if (pending_.size() < count)
        pending_.insert(pending_.end(), count - pending_.size(), pending_.empty() ? 0.0f : pending_.back());

    AudioFrame out{outputRate_, std::vector<std::int16_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::round(pending_.front() * 32768.0f);
        out.samples[i] = std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
        pending_.pop_front();
    }
    return out;
}

} // namespace rz
