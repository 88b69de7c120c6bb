/*
 * Defines the noise gate levels and converts them to and from their stored texts; both directions
 * go through rawValue, so they cannot drift apart.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rz {

// Strength of the microphone's noise gate.
enum class NoiseSuppression { off, light, medium, strong };

// noiseSuppressionFromRaw searches this list, so a new level left out here could be written but
// not read back.
inline constexpr std::array<NoiseSuppression, 4> allNoiseSuppressions{NoiseSuppression::off, NoiseSuppression::light,
                                                                      NoiseSuppression::medium, NoiseSuppression::strong};

constexpr std::string_view rawValue(NoiseSuppression level)
{
    switch (level) {
    case NoiseSuppression::off: return "off";
    case NoiseSuppression::light: return "light";
    case NoiseSuppression::medium: return "medium";
    case NoiseSuppression::strong: return "strong";
    }
    return "off";
}

inline std::optional<NoiseSuppression> noiseSuppressionFromRaw(std::string_view raw)
{
    for (NoiseSuppression level : allNoiseSuppressions)
        if (rawValue(level) == raw)
            return level;
    return std::nullopt;
}

} // namespace rz
