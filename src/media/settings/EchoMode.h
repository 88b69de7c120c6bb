#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rz {

// Echo handling chosen by hand: the sound server's voice processing with echo cancellation
// (raw value kept from the stored format), the engine's own simple damping, or nothing.
enum class EchoMode { appleVoiceProcessing, ducking, off };

inline constexpr std::array<EchoMode, 3> allEchoModes{EchoMode::appleVoiceProcessing, EchoMode::ducking, EchoMode::off};

constexpr std::string_view rawValue(EchoMode mode)
{
    switch (mode) {
    case EchoMode::appleVoiceProcessing: return "appleVoiceProcessing";
    case EchoMode::ducking: return "ducking";
    case EchoMode::off: return "off";
    }
    return "off";
}

inline std::optional<EchoMode> echoModeFromRaw(std::string_view raw)
{
    for (EchoMode mode : allEchoModes)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

} // namespace rz
