#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rz {

// A stretch of signed 16-bit mono audio and the rate it was sampled at. The rate travels
// with the samples, so that no stage has to infer it from a length: microphone frames come
// at the engine's rate, decoded frames at their codec's, telephone audio at 8 kHz.
struct AudioFrame {
    // Samples per second; 0 in a default-constructed frame, which holds nothing.
    int sampleRate = 0;
    std::vector<std::int16_t> samples;

    // The length of the frames that calls exchange: 20 ms.
    static constexpr int framesPerSecond = 50;
    static constexpr std::size_t samplesPerFrame(int sampleRate) { return std::size_t(sampleRate / framesPerSecond); }
    static AudioFrame silence(int sampleRate) { return {sampleRate, std::vector<std::int16_t>(samplesPerFrame(sampleRate), 0)}; }

    // Holds exactly 20 ms at its rate.
    bool isWhole() const { return sampleRate > 0 && samples.size() == samplesPerFrame(sampleRate); }

    // A frame reads like its samples, and whatever takes a run of samples (an encoder, a
    // level meter) takes a frame.
    std::size_t size() const { return samples.size(); }
    bool empty() const { return samples.empty(); }
    std::int16_t& operator[](std::size_t i) { return samples[i]; }
    std::int16_t operator[](std::size_t i) const { return samples[i]; }
    auto begin() { return samples.begin(); }
    auto end() { return samples.end(); }
    auto begin() const { return samples.begin(); }
    auto end() const { return samples.end(); }
    operator std::span<const std::int16_t>() const { return samples; }

    friend bool operator==(const AudioFrame&, const AudioFrame&) = default;
};

} // namespace rz
