/*
 * Builds the device catalogue from one state reading of the sound server. catalogue() filters the
 * endpoints, finds the cards whose sink and source belong together, gathers the pieces in Parts,
 * and has build() turn each into an AudioDeviceInfo with a kind from kindOf(). Volume access and
 * captureSource() go the other way, from a device or id back to a source name. The object's only
 * state is the server pointer, and a null one gives empty or absent results.
 */
#include "media/devices/AudioDevices.h"

#include "platform/audio/PulseSoundServer.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

using Endpoint = SoundServerState::Endpoint;
using Properties = std::map<std::string, std::string>;

std::string property(const Properties& properties, const std::string& key)
{
    auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

// Endpoints that fail this are dropped before cards are matched, so later steps can count on a
// non-empty name and at least one channel.
bool usable(const Endpoint& e)
{
    return !e.name.empty() && e.channels > 0;
}

// The pieces of one device before they become an AudioDeviceInfo.
struct Parts {
    // All three point into the server state being read, so Parts must not outlive it. At least one
    // of sink and source is set by the time build() runs.
    const Endpoint* sink = nullptr;
    const Endpoint* source = nullptr;
    const SoundServerState::Card* card = nullptr; // only for merged devices
};

// The card's own bus entry decides; only when it is missing is the first one found among the
// members taken. The Bluetooth card name prefix is enough by itself, whatever the bus says.
bool headsetCard(const SoundServerState::Card& card, const std::vector<const Endpoint*>& members)
{
    std::string bus = property(card.properties, "device.bus");
    for (const Endpoint* e : members)
        if (bus.empty())
            bus = property(e->properties, "device.bus");
    return bus == "usb" || bus == "bluetooth" || card.name.starts_with("bluez_card.");
}

AudioDeviceInfo build(const Parts& parts)
{
    AudioDeviceInfo info;
    Properties properties;
    if (parts.card)
        properties = parts.card->properties;
    // Later writes win, so where sink and source disagree on a key, the source's value is what
    // kindOf() sees.
    for (const Endpoint* e : {parts.sink, parts.source})
        if (e)
            for (const auto& [key, value] : e->properties)
                properties[key] = value; // the device's own entries over the card's

    // The sink leads when there is one: a headset playing at 48000 Hz and recording at 16000 Hz is
    // listed with index and rate of its sink.
    const Endpoint& first = parts.sink ? *parts.sink : *parts.source;
    info.id = parts.card ? parts.card->name : first.name;
    info.deviceID = first.index;
    if (parts.card)
        info.name = property(parts.card->properties, "device.description");
    // The last fallback is the endpoint name, which usable() guarantees, so a device is never left
    // without a name.
    if (info.name.empty())
        info.name = !first.description.empty() ? first.description : first.name;
    info.inputChannels = parts.source ? parts.source->channels : 0;
    info.outputChannels = parts.sink ? parts.sink->channels : 0;
    info.sampleRate = first.rate;
    info.hasHardwareInputVolume = parts.source && parts.source->hardwareVolume;
    info.sinkName = parts.sink ? parts.sink->name : "";
    info.sourceName = parts.source ? parts.source->name : "";
    info.headphonesActive = parts.sink && parts.sink->activePortIsHeadphones;
    const bool display = (parts.sink && parts.sink->activePortIsDisplay) || (parts.source && parts.source->activePortIsDisplay);
    std::string driver = parts.sink ? parts.sink->driver : parts.source->driver;
    info.kind = AudioDevices::kindOf(properties, display, driver, info.inputChannels, info.outputChannels);
    return info;
}

} // namespace

AudioDevices::AudioDevices(std::shared_ptr<SoundServer> server) : server_(std::move(server)) {}

AudioDevices AudioDevices::system()
{
    return AudioDevices(PulseSoundServer::session());
}

AudioDeviceList AudioDevices::list() const
{
    if (!server_)
        return {};
    auto state = server_->state();
    return state ? catalogue(*state) : AudioDeviceList{};
}

// The first matching rule wins, so the order matters. Bluetooth, AirPlay, combined and virtual
// outputs are recognised before the plain bus tests, and an HDMI port on a PCI card becomes a
// display rather than built-in sound.
AudioDeviceKind AudioDevices::kindOf(const Properties& p, bool displayPort, const std::string& driver, int inputs,
                                     int outputs)
{
    const std::string bus = property(p, "device.bus");
    const std::string api = property(p, "device.api");
    const std::string deviceClass = property(p, "device.class");
    const std::string formFactor = property(p, "device.form_factor");

    if (bus == "bluetooth" || api.starts_with("bluez"))
        return AudioDeviceKind::bluetooth;
    // AirPlay outputs can show themselves in the API, the driver name or any property key starting
    // with "raop.", and one of these suffices.
    const bool raop = api == "raop" || driver.find("raop") != std::string::npos
                      || std::any_of(p.begin(), p.end(), [](const auto& entry) { return entry.first.starts_with("raop."); });
    if (raop)
        return AudioDeviceKind::airPlay;
    if (driver.find("combine") != std::string::npos)
        return AudioDeviceKind::aggregate;
    if (deviceClass == "abstract" || deviceClass == "filter" || property(p, "node.virtual") == "true"
        || property(p, "factory.name").find("null-audio-sink") != std::string::npos)
        return AudioDeviceKind::virtualDevice;
    if (displayPort || formFactor == "tv" || property(p, "device.profile.name").starts_with("hdmi"))
        return AudioDeviceKind::display;
    // Three channels in either direction make it an interface: a headset with 1 input and 2
    // outputs stays usb, a box with 4 inputs does not.
    if (bus == "usb")
        return inputs >= 3 || outputs >= 3 ? AudioDeviceKind::interface : AudioDeviceKind::usb;
    if (bus == "firewire" || bus == "thunderbolt")
        return AudioDeviceKind::interface;
    // The sound chip on the main board sits on one of these buses.
    if (bus == "pci" || bus == "platform" || bus == "isa" || formFactor == "internal")
        return AudioDeviceKind::builtIn;
    return AudioDeviceKind::other;
}

AudioDeviceList AudioDevices::catalogue(const SoundServerState& state)
{
    // Pointers into state avoid copying endpoints; they are used only within this call, and
    // build() copies what the result needs.
    std::vector<const Endpoint*> sinks;
    std::vector<const Endpoint*> sources;
    for (const Endpoint& e : state.sinks)
        if (usable(e))
            sinks.push_back(&e);
    for (const Endpoint& e : state.sources)
        if (usable(e) && !e.isMonitor)
            sources.push_back(&e);

    // Cards whose sink and source form one device.
    std::map<std::uint32_t, const SoundServerState::Card*> merged;
    for (const SoundServerState::Card& card : state.cards) {
        if (card.name.empty())
            continue;
        std::vector<const Endpoint*> members;
        int sinkCount = 0;
        int sourceCount = 0;
        // An endpoint without a card has an empty optional here, which equals no index, so it is
        // never counted as a member.
        for (const Endpoint* e : sinks)
            if (e->card == card.index) {
                members.push_back(e);
                ++sinkCount;
            }
        for (const Endpoint* e : sources)
            if (e->card == card.index) {
                members.push_back(e);
                ++sourceCount;
            }
        // The counts cover usable endpoints without monitors, so a USB headset whose sink also has
        // a monitor source still counts one source. A card with just one direction qualifies as
        // well and keeps the card name as its id.
        if (!members.empty() && sinkCount <= 1 && sourceCount <= 1 && headsetCard(card, members))
            merged.emplace(card.index, &card);
    }

    std::vector<Parts> parts;
    std::map<std::uint32_t, std::size_t> slotOfCard;
    auto add = [&](const Endpoint* e, bool isSink) {
        auto card = e->card ? merged.find(*e->card) : merged.end();
        if (card == merged.end()) {
            parts.push_back(isSink ? Parts{e, nullptr, nullptr} : Parts{nullptr, e, nullptr});
            return;
        }
        // parts.size() is the index the new entry gets if the card is seen for the first time;
        // otherwise emplace returns the slot already made. An index is stored because push_back
        // may move the elements. With card 4 first met through its sink, its source later lands in
        // the same Parts.
        auto [slot, fresh] = slotOfCard.emplace(card->first, parts.size());
        if (fresh)
            parts.push_back(Parts{nullptr, nullptr, card->second});
        (isSink ? parts[slot->second].sink : parts[slot->second].source) = e;
    };
    // Sinks go first, so a merged headset stands at its sink's place. Sinks A and H with sources M
    // and H's microphone give A, H, M.
    for (const Endpoint* e : sinks)
        add(e, true);
    for (const Endpoint* e : sources)
        add(e, false);

    AudioDeviceList list;
    for (const Parts& p : parts)
        list.devices.push_back(build(p));
    // The server names its defaults by sink and source, while the list needs device ids, which for
    // merged devices are card names. The empty checks matter because a device lacking a direction
    // has an empty name there: an unset default sink would otherwise match every pure microphone.
    // A monitor as default source matches nothing, leaving the default input absent.
    for (const AudioDeviceInfo& d : list.devices) {
        if (!state.defaultSink.empty() && d.sinkName == state.defaultSink)
            list.defaultOutputID = d.id;
        if (!state.defaultSource.empty() && d.sourceName == state.defaultSource)
            list.defaultInputID = d.id;
    }
    return list;
}

bool AudioDevices::builtInOutputIsHeadphones(const AudioDeviceInfo& device)
{
    return device.kind == AudioDeviceKind::builtIn && device.outputChannels > 0 && device.headphonesActive;
}

std::optional<double> AudioDevices::inputVolume(const AudioDeviceInfo& device) const
{
    if (!server_ || device.sourceName.empty())
        return std::nullopt;
    return server_->sourceVolume(device.sourceName);
}

void AudioDevices::setInputVolume(const AudioDeviceInfo& device, double volume) const
{
    if (!server_ || device.sourceName.empty())
        return;
    // NaN compares false with both bounds, so clamp would not bring it into range; it is written
    // as 0 instead. A volume of 1.4 becomes 1.0.
    server_->setSourceVolume(device.sourceName, std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0));
}

std::optional<std::string> AudioDevices::captureSource(const std::string& id) const
{
    if (!server_)
        return std::nullopt;
    auto state = server_->state();
    if (!state)
        return std::nullopt;
    // An exact source name is accepted even if the catalogue lists that microphone under its
    // card's name. Monitors are skipped, so the id of one finds nothing here.
    for (const Endpoint& e : state->sources)
        if (!e.isMonitor && e.name == id)
            return e.name;
    // This covers merged devices, whose id is the card name. The same state is used for both
    // steps, so they cannot disagree about what is plugged in. An id of a device that only plays
    // ends as absent.
    auto found = catalogue(*state).device(id);
    if (found && !found->sourceName.empty())
        return found->sourceName;
    return std::nullopt;
}

} // namespace rz
