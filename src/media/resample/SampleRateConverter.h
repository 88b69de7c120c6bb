#pragma once

#include "media/resample/Resampler.h"

#include <span>
#include <string>
#include <vector>

struct SwrContext;

namespace rz {

// The engine's one sample-rate converter: brings each captured block from the device's rate
// to the call's rate (8000 or 16000 Hz), and frames from one rate to another through
// FrameResampler. It uses the high-quality converter of FFmpeg's libswresample and, only
// when that cannot be set up (no memory) or fails on a block, its own simple Resampler. Both keep their
// state between blocks, so blocks join without clicks. One converter serves one pair of
// rates; the engine replaces it when the rates change. Not safe for concurrent use.
class SampleRateConverter {
public:
    SampleRateConverter(double inputRate, double outputRate);
    ~SampleRateConverter();
    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }
    bool hasPlatformConverter() const { return converter_ != nullptr; }

    // Rates within 1 Hz of each other return the block unchanged; an empty block gives an
    // empty result. Samples that are not numbers are taken as silence.
    std::vector<float> process(std::span<const float> samples);

    // German description for the statistics: the configured converter, not necessarily the
    // one that served the last block.
    std::string name() const;

    // Sets the engine's filter on a libswresample context before swr_init, for a conversion
    // that also changes the format or the channels (decoding audio files).
    static void chooseFilter(SwrContext* context);

private:
    double inputRate_;
    double outputRate_;
    SwrContext* converter_ = nullptr;
    Resampler fallback_;
};

} // namespace rz
