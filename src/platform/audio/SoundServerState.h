#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rz {

// One reading of what the sound server (PulseAudio, or PipeWire through pipewire-pulse)
// offers: its sinks, sources and cards as it reports them, before the device catalogue
// shapes them into devices. Plain data, so that the catalogue can be tested on any shape.
struct SoundServerState {
    // A sink (playback) or a source (capture).
    struct Endpoint {
        std::uint32_t index = 0;
        std::string name;         // the server's stable name, e.g. "alsa_output.usb-….analog-stereo"
        std::string description;  // the human-readable name
        std::string driver;       // the server module behind it, e.g. "module-combine-sink.c"
        std::optional<std::uint32_t> card;
        int channels = 0;
        std::uint32_t rate = 0;
        bool isMonitor = false;      // a source that records what a sink plays
        bool hardwareVolume = false; // the volume is the device's own, not a software scale
        std::string activePort;
        bool activePortIsHeadphones = false; // a headphone or headset jack
        bool activePortIsDisplay = false;    // HDMI or DisplayPort
        std::map<std::string, std::string> properties; // the string entries of its property list
    };
    struct Card {
        std::uint32_t index = 0;
        std::string name; // e.g. "alsa_card.usb-…" or "bluez_card.00_11_22_33_44_55"
        std::map<std::string, std::string> properties;
    };

    std::vector<Endpoint> sinks;   // in index order
    std::vector<Endpoint> sources; // in index order, monitors included
    std::vector<Card> cards;
    std::string defaultSink;       // empty when the server names none
    std::string defaultSource;
};

} // namespace rz
