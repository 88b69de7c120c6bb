#pragma once

#include "media/devices/AudioDeviceInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace rz {

// One consistent reading of the device catalogue: every device in the server's order and
// the ids of the default input and output. Lookups in it never ask the server again, so
// several of them (as a route resolution makes) see the same moment.
struct AudioDeviceList {
    std::vector<AudioDeviceInfo> devices;
    std::optional<std::string> defaultInputID;
    std::optional<std::string> defaultOutputID;

    // Devices with at least one input (output) channel, order kept.
    std::vector<AudioDeviceInfo> inputs() const;
    std::vector<AudioDeviceInfo> outputs() const;
    // The first device with this id.
    std::optional<AudioDeviceInfo> device(const std::string& id) const;
    std::optional<AudioDeviceInfo> defaultInput() const;
    std::optional<AudioDeviceInfo> defaultOutput() const;

    friend bool operator==(const AudioDeviceList&, const AudioDeviceList&) = default;
};

} // namespace rz
