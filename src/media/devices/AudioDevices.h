#pragma once

#include "media/devices/AudioDeviceInfo.h"
#include "media/devices/AudioDeviceList.h"
#include "platform/audio/SoundServer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz {

// The catalogue of microphones and speakers, read from the sound server on every call (no
// cache, any thread). Without a server every list is empty and every lookup absent.
//
// How sinks and sources become devices:
// - Monitor sources (what a sink plays) are not microphones and never appear.
// - A sink or source of a USB or Bluetooth card that has at most one sink and at most one
//   source is merged with its partner into one device whose id is the card's name
//   ("alsa_card.usb-…", "bluez_card.…"). Microphone and speaker of a headset therefore carry
//   the same id, and the id survives a Bluetooth profile switch, which renames sink and source.
// - Every other sink or source (built-in sound, HDMI, virtual devices, cards with several
//   sinks or sources) is a device of one direction whose id is the sink or source name. The
//   built-in microphone and speakers are two devices, as they are two places in the room.
// - Names come from the card's description for merged devices, else the sink's or source's.
// - The kind comes from the properties "device.bus", "device.api", "device.class",
//   "device.form_factor" and the active port (see kindOf).
class AudioDevices {
public:
    explicit AudioDevices(std::shared_ptr<SoundServer> server);
    // The session's own sound server.
    static AudioDevices system();

    // One consistent reading of everything below.
    AudioDeviceList list() const;

    std::vector<AudioDeviceInfo> allDevices() const { return list().devices; }
    std::vector<AudioDeviceInfo> inputs() const { return list().inputs(); }
    std::vector<AudioDeviceInfo> outputs() const { return list().outputs(); }
    std::optional<AudioDeviceInfo> device(const std::string& id) const { return list().device(id); }
    std::optional<AudioDeviceInfo> defaultInput() const { return list().defaultInput(); }
    std::optional<AudioDeviceInfo> defaultOutput() const { return list().defaultOutput(); }

    // Built-in output playing through the headphone jack right now.
    static bool builtInOutputIsHeadphones(const AudioDeviceInfo& device);

    // The microphone's volume, 0…1; absent without a microphone or a server.
    std::optional<double> inputVolume(const AudioDeviceInfo& device) const;
    // Clamps to 0…1 and writes it to the microphone; does nothing without one. The outcome
    // of the write is not checked.
    void setInputVolume(const AudioDeviceInfo& device, double volume) const;
    // The source to record from for an id: a source of exactly that name, else the
    // microphone of the catalogue's device with that id.
    std::optional<std::string> captureSource(const std::string& id) const;

    // The catalogue made from one server reading (what list() does after asking).
    static AudioDeviceList catalogue(const SoundServerState& state);
    // The kind from the properties of a device's sink, source and card together, whether
    // an active port is HDMI or DisplayPort, the driver module and the channel counts.
    static AudioDeviceKind kindOf(const std::map<std::string, std::string>& properties, bool displayPort,
                                  const std::string& driver, int inputs, int outputs);

private:
    std::shared_ptr<SoundServer> server_;
};

} // namespace rz
