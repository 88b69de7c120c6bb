#pragma once

#include "media/base/AudioFrame.h"
#include "media/resample/SampleRateConverter.h"

#include <cstdint>
#include <deque>

namespace rz {

// Brings frames of 16-bit audio from one rate to another through the engine's one
// sample-rate converter (libswresample's windowed sinc: images and aliases more than 90 dB
// down), a whole frame out for every frame in: hold music and announcements (8 kHz) into a
// G.722 call, a wideband call's voice into a voice message (8 kHz).
//
// The filter holds back about 4 ms; the first frame is filled up front with its own first
// converted sample, so that the output runs that much behind the input from the start and
// never has a gap at a frame's join. It keeps its state between frames and is used by one
// queue at a time.
class FrameResampler {
public:
    FrameResampler(int inputRate, int outputRate);

    int inputRate() const { return inputRate_; }
    int outputRate() const { return outputRate_; }

    // A frame at the input rate; what comes at another rate is not this converter's and
    // gives silence of the matching length.
    AudioFrame convert(const AudioFrame& frame);

private:
    int inputRate_;
    int outputRate_;
    SampleRateConverter converter_;
    std::deque<float> pending_;
    std::int64_t samplesIn_ = 0;
    std::int64_t samplesOut_ = 0;
};

} // namespace rz
