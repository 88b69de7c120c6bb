#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace rz {

// One block of captured sound exactly as the device delivered it: the raw bytes and the
// description needed to read them. The audio engine picks its channel from this (the sound
// server may hand over integer or float samples, interleaved or one channel after another).
struct CaptureBuffer {
    std::vector<std::uint8_t> data;
    double sampleRate = 0;
    // Sample frames in the block (one sample of every channel each).
    std::uint32_t frames = 0;
    int channelsPerFrame = 0;
    int bitsPerChannel = 0;
    // 0 when the device did not say; the reader then works it out from the bits.
    int bytesPerFrame = 0;
    bool isFloat = false;
    // Each channel's samples follow the previous channel's instead of being interleaved.
    bool nonInterleaved = false;
    // Integer samples of fewer bits than their container sit in the high bits.
    bool alignedHigh = false;
    // How long ago the block's first sample reached the microphone, as far as the server
    // knows; the echo canceller's delay estimate starts from it. Below zero for a sink's
    // monitor whose sink mixes ahead: its samples come before the sink plays them.
    std::chrono::nanoseconds delay{0};

    // Mono or interleaved 32-bit float samples.
    static CaptureBuffer fromFloats(const float* samples, std::uint32_t frames, int channels, double rate);
    // The same samples as raw bytes, taken over; the frames are the whole frames among them.
    static CaptureBuffer fromFloatBytes(std::vector<std::uint8_t> data, int channels, double rate);
};

} // namespace rz
