#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rz {

// Whether the route policy chooses a call's microphone processing or the user's own
// settings apply. Stored by its raw value.
enum class ProcessingMode { automatic, manual };

inline constexpr std::array<ProcessingMode, 2> allProcessingModes{ProcessingMode::automatic, ProcessingMode::manual};

constexpr std::string_view rawValue(ProcessingMode mode)
{
    return mode == ProcessingMode::manual ? "manual" : "automatic";
}

inline std::optional<ProcessingMode> processingModeFromRaw(std::string_view raw)
{
    for (ProcessingMode mode : allProcessingModes)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

} // namespace rz
