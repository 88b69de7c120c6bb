#pragma once

#include "media/devices/AudioDeviceInfo.h"
#include "media/devices/AudioDeviceList.h"
#include "media/settings/AudioSettings.h"

#include <optional>

namespace rz {

// The microphone and speaker a call would use now: the devices the settings name when they
// are present with channels in their direction, else the system's defaults.
struct AudioRoute {
    std::optional<AudioDeviceInfo> input;
    std::optional<AudioDeviceInfo> output;
    // The chosen device is the system's default (two absent devices count as equal).
    bool inputIsDefault = false;
    bool outputIsDefault = false;
    // The output is the built-in one playing through the headphone jack.
    bool headphones = false;
    // The settings name a device that is absent or lacks channels in that direction, so
    // the default stands in for it.
    bool inputFallback = false;
    bool outputFallback = false;

    static AudioRoute resolve(const AudioSettings& settings, const AudioDeviceList& devices);

    friend bool operator==(const AudioRoute&, const AudioRoute&) = default;
};

} // namespace rz
