#pragma once

#include "media/devices/AudioDeviceKind.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rz {

// One microphone or speaker as the device catalogue describes it. A device that records and
// plays (a USB or Bluetooth headset) is one entry with input and output channels; its `id`
// is then the same whichever direction it is chosen for, which is how the route policy
// recognises a headset. How ids are made is told in AudioDevices.h.
struct AudioDeviceInfo {
    // Stable across restarts and replugging; what AudioSettings stores.
    std::string id;
    // The sound server's index of the device's sink (or of its source when it has no
    // outputs); valid only while the device is present.
    std::uint32_t deviceID = 0;
    std::string name;
    AudioDeviceKind kind = AudioDeviceKind::other;
    int inputChannels = 0;
    int outputChannels = 0;
    // Nominal rate in Hz (of the outputs when there are any); 0 when unknown.
    double sampleRate = 0;
    // The microphone's volume is the device's own rather than a software scale.
    bool hasHardwareInputVolume = false;

    // What the audio engine opens its streams on: the server's sink and source names
    // (empty for a direction the device lacks).
    std::string sinkName;
    std::string sourceName;
    // The output plays through a headphone or headset jack right now.
    bool headphonesActive = false;

    // Bluetooth and "AirPods" in the name, in any letter case.
    bool looksLikeAirPods() const;
    // Bluetooth or USB with both input and output channels.
    bool isHeadset() const;
    // Name of the symbol shown beside the device.
    std::string symbol() const;
    // The name, " · " and the German kind label.
    std::string menuTitle() const;
    // The nominal rate as a whole number and " Hz"; "? Hz" when unknown.
    std::string formatText() const;

    friend bool operator==(const AudioDeviceInfo&, const AudioDeviceInfo&) = default;
};

} // namespace rz

template <>
struct std::hash<rz::AudioDeviceInfo> {
    std::size_t operator()(const rz::AudioDeviceInfo& info) const noexcept;
};
