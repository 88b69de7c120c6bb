#pragma once

#include "media/settings/EchoMode.h"
#include "media/settings/NoiseSuppression.h"
#include "media/settings/ProcessingMode.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace rz {

// The user's audio configuration as one value. Its JSON form is an object whose keys equal
// the field names; the call controller keeps it as the preference "audioSettings".
struct AudioSettings {
    static constexpr int currentVersion = 3;

    // Identifier of the chosen microphone (AudioDeviceInfo::id); absent follows the
    // system's default input.
    std::optional<std::string> inputDeviceID;
    // Identifier of the chosen speaker; absent follows the system's default output.
    std::optional<std::string> outputDeviceUID;
    // 0 picks the microphone channel automatically, n >= 1 takes input channel n.
    int inputChannel = 0;
    ProcessingMode processingMode = ProcessingMode::automatic;
    EchoMode echoMode = EchoMode::ducking;
    double micGain = 1.0;
    NoiseSuppression noiseSuppression = NoiseSuppression::light;
    bool highPass = true;
    // The echo-damping switch of the version 2 format, only kept so that older values
    // migrate and round-trip unchanged.
    bool echoDucking = false;
    bool agc = true;
    int version = currentVersion;

    // Every missing (or null) key takes its default, then older versions are migrated. A
    // key of the wrong type or an unknown raw value fails the whole value: nothing is
    // returned and the caller starts from a fresh AudioSettings.
    static std::optional<AudioSettings> fromJson(const nlohmann::json& json);
    // The same from JSON text; text that is not JSON fails likewise.
    static std::optional<AudioSettings> decode(std::string_view text);

    // All keys, leaving out the two device choices while they are absent.
    nlohmann::json toJson() const;
    std::string encode() const;

    friend bool operator==(const AudioSettings&, const AudioSettings&) = default;
};

} // namespace rz
