/*
 * Names the kinds of audio device and converts them to a raw text, back from it, and to a German
 * label. rawValue holds the one table of raw texts, and audioDeviceKindFromRaw searches it by way
 * of allAudioDeviceKinds. A new kind therefore needs its place in the enum, the array and both
 * switches.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rz {

// What sort of device a microphone or speaker is, as far as the sound server tells.
enum class AudioDeviceKind { builtIn, bluetooth, usb, interface, display, airPlay, virtualDevice, aggregate, other };

// A kind left out here would still get its text from rawValue, but audioDeviceKindFromRaw would
// not find it again.
inline constexpr std::array<AudioDeviceKind, 9> allAudioDeviceKinds{
    AudioDeviceKind::builtIn, AudioDeviceKind::bluetooth, AudioDeviceKind::usb,
    AudioDeviceKind::interface, AudioDeviceKind::display, AudioDeviceKind::airPlay,
    AudioDeviceKind::virtualDevice, AudioDeviceKind::aggregate, AudioDeviceKind::other};

constexpr std::string_view rawValue(AudioDeviceKind kind)
{
    switch (kind) {
    case AudioDeviceKind::builtIn: return "builtIn";
    case AudioDeviceKind::bluetooth: return "bluetooth";
    case AudioDeviceKind::usb: return "usb";
    case AudioDeviceKind::interface: return "interface";
    case AudioDeviceKind::display: return "display";
    case AudioDeviceKind::airPlay: return "airPlay";
    // The one text that differs from its enumerator: "virtual" reads back as virtualDevice, while
    // "virtualDevice" is not found.
    case AudioDeviceKind::virtualDevice: return "virtual";
    case AudioDeviceKind::aggregate: return "aggregate";
    case AudioDeviceKind::other: return "other";
    }
    // Reached by a number cast to the enum that matches no enumerator. The switch has no default,
    // so compilers can warn of a missing case.
    return "other";
}

inline std::optional<AudioDeviceKind> audioDeviceKindFromRaw(std::string_view raw)
{
    for (AudioDeviceKind kind : allAudioDeviceKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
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
