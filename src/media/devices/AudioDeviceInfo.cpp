/*
 * Derives what is shown and decided about one device from its plain fields: headset and AirPods
 * tests, symbol, menu title and rate text. The symbol builds on the two tests, while the wording
 * itself comes from MediaTexts. The hash at the end covers the same fields as the defaulted
 * equality.
 */
#include "media/devices/AudioDeviceInfo.h"

#include "media/MediaTexts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

namespace rz {

namespace {

bool containsIgnoringCase(const std::string& text, std::string_view part)
{
    // tolower is undefined for negative values other than EOF, so bytes of a UTF-8 name go through
    // unsigned char first.
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

} // namespace

bool AudioDeviceInfo::looksLikeAirPods() const
{
    return kind == AudioDeviceKind::bluetooth && containsIgnoringCase(name, "AirPods");
}

bool AudioDeviceInfo::isHeadset() const
{
    return (kind == AudioDeviceKind::bluetooth || kind == AudioDeviceKind::usb) && inputChannels > 0
           && outputChannels > 0;
}

std::string AudioDeviceInfo::symbol() const
{
    // Without a default label, compilers can warn when a new kind has no case; the return after
    // the switch serves values outside the enumerators.
    switch (kind) {
    case AudioDeviceKind::builtIn: return "desktopcomputer";
    case AudioDeviceKind::bluetooth: return looksLikeAirPods() ? "airpodspro" : "headphones";
    case AudioDeviceKind::usb: return isHeadset() ? "headphones" : "mic";
    case AudioDeviceKind::interface: return "slider.vertical.3";
    case AudioDeviceKind::display: return "display";
    case AudioDeviceKind::airPlay: return "airplayaudio";
    case AudioDeviceKind::virtualDevice:
    case AudioDeviceKind::aggregate:
    case AudioDeviceKind::other: return "speaker.wave.2";
    }
    return "speaker.wave.2";
}

std::string AudioDeviceInfo::menuTitle() const
{
    return MediaTexts::deviceMenuTitle(name, kind);
}

std::string AudioDeviceInfo::formatText() const
{
    // The negated comparison also catches NaN, which compares false with everything; isfinite is
    // left to catch infinity. Zero, the mark for an unknown rate, ends here too.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate))
        return MediaTexts::sampleRate(std::nullopt);
    return MediaTexts::sampleRate(sampleRate);
}

} // namespace rz

std::size_t std::hash<rz::AudioDeviceInfo>::operator()(const rz::AudioDeviceInfo& info) const noexcept
{
    // Equal devices must hash alike, so a field may be mixed in only if operator== compares it.
    // Each step depends on the seed so far, so swapping two values, such as 1 input and 2 outputs,
    // normally changes the result.
    std::size_t seed = 0;
    auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::string>{}(info.id));
    mix(std::hash<std::uint32_t>{}(info.deviceID));
    mix(std::hash<std::string>{}(info.name));
    mix(static_cast<std::size_t>(info.kind));
    mix(std::hash<int>{}(info.inputChannels));
    mix(std::hash<int>{}(info.outputChannels));
    mix(std::hash<double>{}(info.sampleRate));
    mix(std::hash<bool>{}(info.hasHardwareInputVolume));
    mix(std::hash<std::string>{}(info.sinkName));
    mix(std::hash<std::string>{}(info.sourceName));
    mix(std::hash<bool>{}(info.headphonesActive));
    return seed;
}
