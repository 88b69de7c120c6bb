#pragma once

#include "media/devices/AudioProcessingPlan.h"

#include <span>
#include <vector>

namespace rz {

// The engine's own microphone processing: high-pass filter, the user's gain, noise-floor
// tracking, a noise gate with hold, echo damping against the far end, automatic gain
// control and soft limiting. Works on blocks of float samples (−1…1) at `sampleRate` and
// keeps its state between blocks; a default-constructed processor is in its reset state.
// Not safe for concurrent use.
struct MicProcessor {
    struct Result {
        std::vector<float> samples;
        float agcGainDB = 0;
    };

    float highPassState = 0;      // last output of the high-pass filter
    float highPassPrevious = 0;   // last input of the high-pass filter
    float noiseFloor = 0.003f;    // tracked background level (linear, full scale 1)
    float smoothedLevel = 0;
    int holdSamples = 0;          // samples the gate stays open after speech
    float gateGain = 1;
    float agcGain = 1;
    double sampleRate = 8000;

    // `userGain` is linear (the setting micGain); `farLevel` is the far end's rms level.
    // Samples that are not numbers are taken as silence.
    Result process(std::span<const float> samples, const AudioProcessingPlan& plan, float userGain, float farLevel);
};

} // namespace rz
