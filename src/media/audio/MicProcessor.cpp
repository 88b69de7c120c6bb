/*
 * Takes one block of microphone samples through gain, level tracking and soft limiting, changing a
 * copy in place. With voice processing on, the block gets just the user's gain and the limiter.
 * Otherwise its level moves the noise floor, which then decides both whether the automatic gain
 * may adapt and whether the gate opens. Filter, level and gain states carry over between calls, so
 * blocks must come in order from a single stream.
 */
#include "media/audio/MicProcessor.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

float gateThresholdFactor(NoiseSuppression level)
{
    switch (level) {
    case NoiseSuppression::light: return 2.0f;
    case NoiseSuppression::medium: return 3.0f;
    case NoiseSuppression::strong: return 4.5f;
    case NoiseSuppression::off: break;
    }
    return 0;
}

// The gain a closed gate settles at. process() recognises the light gate by comparing with exactly
// 0.4f, so the two values must change together.
float closedGate(NoiseSuppression level)
{
    switch (level) {
    case NoiseSuppression::light: return 0.4f;
    case NoiseSuppression::medium: return 0.15f;
    case NoiseSuppression::strong: return 0.05f;
    case NoiseSuppression::off: break;
    }
    return 1;
}

} // namespace

MicProcessor::Result MicProcessor::process(std::span<const float> input, const AudioProcessingPlan& plan,
                                           float userGain, float farLevel)
{
    Result result;
    if (input.empty())
        return result;

    std::vector<float>& x = result.samples;
    x.assign(input.begin(), input.end());
    // One bad value from a device would otherwise stick in the filter and level states.
    for (float& v : x)
        if (!std::isfinite(v))
            v = 0;

    if (plan.highPass && !plan.useVoiceProcessing) {
        const float r = sampleRate > 12000 ? 0.955f : 0.91f;
        for (float& v : x) {
            const float y = r * (highPassState + v - highPassPrevious);
            highPassState = y;
            highPassPrevious = v;
            v = y;
        }
    }
    if (std::abs(userGain - 1) > 0.01f)
        for (float& v : x)
            v *= userGain;

    if (plan.useVoiceProcessing) {
        // The sound server's voice processing has done echo, noise and gain work already.
        for (float& v : x)
            v = std::tanh(v);
        // Leaves the level, gate and gain states as they were, and agcGainDB at 0.
        return result;
    }

    double sumOfSquares = 0;
    float peak = 0;
    for (float v : x) {
        sumOfSquares += static_cast<double>(v) * v;
        peak = std::max(peak, std::abs(v));
    }
    const auto rms = static_cast<float>(std::sqrt(sumOfSquares / static_cast<double>(x.size())));

    smoothedLevel = 0.6f * smoothedLevel + 0.4f * rms;
    // The floor drops a tenth of the way to a quieter block but rises by only 0.2 % per block, so
    // speech hardly lifts it.
    if (noiseFloor > rms)
        noiseFloor = std::max(0.9f * noiseFloor + 0.1f * rms, 0.0002f);
    else
        noiseFloor = std::min(noiseFloor * 1.002f, 0.03f);
    const float speechThreshold = 3 * noiseFloor;

    if (!plan.agc) {
        agcGain = 1;
    } else if (rms > speechThreshold && smoothedLevel > speechThreshold) {
        // The peak caps the gain: rms 0.02 asks for 5, but a peak of 0.3 allows only 3. Gain falls
        // ten times as fast as it rises.
        const float target = std::min(std::clamp(0.1f / std::max(rms, 0.0001f), 0.5f, 8.0f), 0.9f / std::max(peak, 0.0001f));
        agcGain += (target - agcGain) * (agcGain > target ? 0.3f : 0.03f);
    }

    float target = 1;
    if (plan.noise != NoiseSuppression::off) {
        if (smoothedLevel > gateThresholdFactor(plan.noise) * noiseFloor) {
            const double hold = std::floor(sampleRate * 0.3);
            holdSamples = hold > 0 && hold < 1e9 ? static_cast<int>(hold) : 0;
        } else {
            // At 8000 Hz the hold is 2400 samples, so with blocks of 160 the gate closes on the
            // 15th quiet one.
            holdSamples -= static_cast<int>(std::min<std::size_t>(x.size(), 1u << 30));
            if (holdSamples <= 0) {
                holdSamples = 0;
                target = closedGate(plan.noise);
            }
        }
    }

    // Damping only lowers an open gate or a light one; a closed medium or strong gate is
    // already lower than damping would make it.
    if (plan.echoDucking && (target == 1.0f || target == 0.4f) && farLevel > 0.03f && farLevel * 0.5f > smoothedLevel)
        target = 0.35f;

    for (float& v : x) {
        // Moving a little per sample avoids clicks; opening is 20 times as fast as closing, so
        // that word beginnings survive.
        gateGain += (target - gateGain) * (target > gateGain ? 0.01f : 0.0005f);
        v = std::tanh(v * gateGain * agcGain);
    }
    result.agcGainDB = 20 * std::log10(std::max(agcGain, 0.0001f));
    return result;
}

} // namespace rz
