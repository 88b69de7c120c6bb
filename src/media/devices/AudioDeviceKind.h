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

// The German label of a kind, shown in device menus and in the audio statistics.
constexpr std::string_view germanLabel(AudioDeviceKind kind)
{
    switch (kind) {
    case AudioDeviceKind::builtIn: return "eingebaut";
    case AudioDeviceKind::bluetooth: return "Bluetooth";
    case AudioDeviceKind::usb: return "USB";
    case AudioDeviceKind::interface: return "Audio-Interface";
    case AudioDeviceKind::display: return "Monitor";
    case AudioDeviceKind::airPlay: return "AirPlay";
    case AudioDeviceKind::virtualDevice: return "virtuell";
    case AudioDeviceKind::aggregate: return "kombiniert";
    case AudioDeviceKind::other: return "Gerät";
    }
    return "Gerät";
}

} // namespace rz
