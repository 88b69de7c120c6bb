#pragma once

#include "media/devices/AudioDeviceInfo.h"
#include "media/devices/AudioDeviceList.h"
#include "media/devices/AudioProcessingPlan.h"
#include "media/devices/AudioRoute.h"
#include "media/settings/AudioSettings.h"

#include <optional>

namespace rz {

class AudioDevices;

// Decides how a call's microphone is processed for a pair of devices and the user's
// settings. A pure function: it reads no device and keeps no state.
class AudioRoutePolicy {
public:
    struct Preview {
        AudioProcessingPlan plan;
        std::optional<AudioDeviceInfo> input;
        std::optional<AudioDeviceInfo> output;
    };

    AudioRoutePolicy() = delete;

    static AudioProcessingPlan plan(const std::optional<AudioDeviceInfo>& input,
                                    const std::optional<AudioDeviceInfo>& output, bool outputIsHeadphones,
                                    bool inputIsSystemDefault, bool outputIsSystemDefault,
                                    const AudioSettings& settings);
    // The plan for a resolved route.
    static AudioProcessingPlan plan(const AudioRoute& route, const AudioSettings& settings);

    // The devices and plan a call would get now, resolved as the audio engine resolves
    // them when it starts.
    static Preview preview(const AudioSettings& settings, const AudioDeviceList& devices);
    // The same, reading the catalogue once.
    static Preview preview(const AudioSettings& settings, const AudioDevices& devices);
};

} // namespace rz
