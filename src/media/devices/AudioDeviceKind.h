#pragma once

#include <string_view>

namespace rz {

// What sort of device a microphone or speaker is, as far as the sound server tells.
enum class AudioDeviceKind { builtIn, bluetooth, usb, interface, display, airPlay, virtualDevice, aggregate, other };

constexpr std::string_view rawValue(AudioDeviceKind kind)
{
    switch (kind) {
    case AudioDeviceKind::builtIn: return "builtIn";
    case AudioDeviceKind::bluetooth: return "bluetooth";
    case AudioDeviceKind::usb: return "usb";
    case AudioDeviceKind::interface: return "interface";
    case AudioDeviceKind::display: return "display";
    case AudioDeviceKind::airPlay: return "airPlay";
    case AudioDeviceKind::virtualDevice: return "virtual";
    case AudioDeviceKind::aggregate: return "aggregate";
    case AudioDeviceKind::other: return "other";
    }
    return "other";
}

} // namespace rz
