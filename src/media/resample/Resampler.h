#pragma once

#include <span>
#include <vector>

namespace rz {

// A simple sample-rate converter that needs nothing of the platform: two cascaded one-pole
// low-pass filters against aliasing, then linear interpolation. It keeps its read position,
// its last sample and its filter states between blocks, so that a signal comes out the same
// however it is cut into blocks.
struct Resampler {
    double inputRate = 0;
    double outputRate = 0;
    // Read position carried into the next block, in input samples, relative to the first
    // sample of the next working buffer (which starts with `previous`).
    double position = 0;
    float previous = 0;
    float low1 = 0;
    float low2 = 0;
    // The filters' coefficient; the corner is 3400 Hz for outputs up to 12 kHz, else 7000 Hz.
    float alpha = 1;

    Resampler() = default;
    Resampler(double inputRate, double outputRate);

    // Rates within 1 Hz of each other (or not positive) return the block unchanged.
    std::vector<float> process(std::span<const float> samples);
};

} // namespace rz
