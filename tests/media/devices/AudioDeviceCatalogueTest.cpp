/*
 * Checks how a snapshot of sound server state becomes a list of audio devices, and what a device
 * then says about itself, all without a running server. The office() snapshot is built from
 * endpoint() and monitorOf() and passed to AudioDevices::catalogue(), and the resulting devices
 * are looked up by id. The USB headset and the Bluetooth headphones go by their card's name there,
 * the other devices by their endpoint's name. Two tables need no snapshot: one feeds bare
 * properties to kindOf(), the other checks the texts and flags derived from the fields of a
 * hand-made AudioDeviceInfo.
 */
#include "media/devices/AudioDevices.h"

#include <gtest/gtest.h>

namespace rz {
namespace audio_device_catalogue_test {

using Endpoint = SoundServerState::Endpoint;
using Properties = std::map<std::string, std::string>;

// The rate is fixed at 48000; a caller that needs another one overwrites it afterwards, as
// office() does for the headset's sink. Leaving out the card describes an endpoint that belongs to
// no hardware, such as the virtual sink.
Endpoint endpoint(std::uint32_t index, std::string name, std::string description, int channels,
                  std::optional<std::uint32_t> card = std::nullopt, Properties properties = {})
{
    Endpoint e;
    e.index = index;
    e.name = std::move(name);
    e.description = std::move(description);
    e.channels = channels;
    e.rate = 48000;
    e.card = card;
    e.properties = std::move(properties);
    return e;
}

// The monitor takes over the channels and the card of its sink, so it looks like a second input on
// that card. A catalogue that counted it would give the Jabra card two sources, the 2-channel
// monitor and the 1-channel microphone.
Endpoint monitorOf(const Endpoint& sink, std::uint32_t index)
{
    Endpoint m = endpoint(index, sink.name + ".monitor", "Monitor of " + sink.description, sink.channels, sink.card,
                          {{"device.class", "monitor"}});
    // The flag is set in addition to the device.class property, since endpoint() leaves it
    // untouched.
    m.isMonitor = true;
    return m;
}

// A laptop with its built-in card, a USB headset, Bluetooth headphones in the music profile,
// a USB interface with two outputs, an HDMI monitor and a virtual sink, as PulseAudio shows
// them.
SoundServerState office()
{
    SoundServerState s;
    const Properties pci = {{"device.bus", "pci"}, {"device.class", "sound"}, {"device.form_factor", "internal"}};
    const Properties usb = {{"device.bus", "usb"}, {"device.class", "sound"}, {"device.form_factor", "headset"}};
    const Properties bt = {{"device.bus", "bluetooth"}, {"device.api", "bluez"}};
    // The leading number is what an endpoint's card argument refers to. It is independent of the
    // sink numbers: sink 4 is the Scarlett's line output on card 3, while card 4 belongs to the
    // HDMI sink 5.
    s.cards = {{0, "alsa_card.pci-0000_00_1f.3", {{"device.bus", "pci"}, {"device.description", "Built-in Audio"}}},
               {1, "alsa_card.usb-Jabra_Evolve-00", {{"device.bus", "usb"}, {"device.description", "Jabra Evolve"}}},
               {2, "bluez_card.00_11_22_33_44_55", {{"device.bus", "bluetooth"}, {"device.description", "AirPods Pro"}}},
               {3, "alsa_card.usb-Focusrite-00", {{"device.bus", "usb"}, {"device.description", "Scarlett"}}},
               {4, "alsa_card.pci-0000_01_00.1", {{"device.bus", "pci"}, {"device.description", "HDA NVidia"}}}};

    Endpoint speakers = endpoint(0, "alsa_output.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo", 2, 0, pci);
    speakers.activePort = "analog-output-headphones";
    // This flag, not the port's name, is what later makes the built-in output count as headphones
    // in KindsPortsAndVolumesComeFromTheServer, so that test depends on it.
    speakers.activePortIsHeadphones = true;
    Endpoint headsetOut = endpoint(1, "alsa_output.usb-Jabra_Evolve-00.analog-stereo", "Jabra Evolve Analog Stereo", 2, 1, usb);
    // The two halves of the headset differ in rate, 16000 for the sink and 48000 for the
    // microphone. The merged device is expected to report 16000.
    headsetOut.rate = 16000;
    Endpoint podsOut = endpoint(2, "bluez_sink.00_11_22_33_44_55.a2dp_sink", "AirPods Pro", 2, 2, bt);
    // Two sinks on card 3 make the card's name ambiguous as an id, which is why both outputs and
    // the input are expected under their own names.
    Endpoint mainOut = endpoint(3, "alsa_output.usb-Focusrite-00.main", "Scarlett Main", 2, 3, usb);
    Endpoint lineOut = endpoint(4, "alsa_output.usb-Focusrite-00.line", "Scarlett Line", 2, 3, usb);
    Endpoint hdmi = endpoint(5, "alsa_output.pci-0000_01_00.1.hdmi-stereo", "HDMI Monitor", 2, 4, {{"device.bus", "pci"}});
    hdmi.activePort = "hdmi-output-0";
    // The HDMI sink sits on the PCI bus like the built-in speakers; the display port is what sets
    // its kind apart from theirs.
    hdmi.activePortIsDisplay = true;
    Endpoint virtualSink = endpoint(6, "test_sink", "Null Output", 2, std::nullopt, {{"device.class", "abstract"}});
    s.sinks = {speakers, headsetOut, podsOut, mainOut, lineOut, hdmi, virtualSink};

    // This microphone shares card 0 with the speakers, yet the two are expected as separate
    // devices. Sharing a card is therefore not enough for merging, as it is for the Jabra on card
    // 1.
    Endpoint internalMic = endpoint(10, "alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo", 2, 0, pci);
    internalMic.hardwareVolume = true;
    Endpoint headsetIn = endpoint(12, "alsa_input.usb-Jabra_Evolve-00.mono-fallback", "Jabra Evolve Mono", 1, 1, usb);
    // Eight channels are more than the two a plain USB device may have in the kind table, so this
    // input counts as an interface.
    Endpoint interfaceIn = endpoint(14, "alsa_input.usb-Focusrite-00.multichannel-input", "Scarlett Input", 8, 3, usb);
    // The monitors stand between the microphones, so leaving them out must not disturb the order
    // of the remaining sources.
    s.sources = {monitorOf(speakers, 9), internalMic, monitorOf(headsetOut, 11), headsetIn, monitorOf(podsOut, 13),
                 interfaceIn};
    // The defaults are endpoint names and point at two different devices. The sink belongs to the
    // merged headset, so finding its device means going from the sink's name to a device whose id
    // is the card's name.
    s.defaultSink = headsetOut.name;
    s.defaultSource = internalMic.name;
    return s;
}

// Comparing whole id lists checks order and count as well as membership, so a stray monitor or a
// headset listed twice fails the test.
std::vector<std::string> ids(const std::vector<AudioDeviceInfo>& devices)
{
    std::vector<std::string> result;
    for (const auto& d : devices)
        result.push_back(d.id);
    return result;
}

TEST(AudioDeviceCatalogue, ListsDevicesInServerOrderWithoutMonitors)
{
    const AudioDeviceList list = AudioDevices::catalogue(office());
    // The seven sinks come first, then the sources that were not merged into one of them. The
    // headset's microphone has no entry of its own, which leaves two of the three real sources and
    // nine devices in all.
    EXPECT_EQ(ids(list.devices),
              (std::vector<std::string>{"alsa_output.pci-0000_00_1f.3.analog-stereo", "alsa_card.usb-Jabra_Evolve-00",
                                        "bluez_card.00_11_22_33_44_55", "alsa_output.usb-Focusrite-00.main",
                                        "alsa_output.usb-Focusrite-00.line", "alsa_output.pci-0000_01_00.1.hdmi-stereo",
                                        "test_sink", "alsa_input.pci-0000_00_1f.3.analog-stereo",
                                        "alsa_input.usb-Focusrite-00.multichannel-input"}));
    // The headset leads the inputs because the merged device keeps the place of its sink, although
    // its microphone comes after the built-in one in the source list.
    EXPECT_EQ(ids(list.inputs()), (std::vector<std::string>{"alsa_card.usb-Jabra_Evolve-00",
                                                            "alsa_input.pci-0000_00_1f.3.analog-stereo",
                                                            "alsa_input.usb-Focusrite-00.multichannel-input"}));
    EXPECT_EQ(list.outputs().size(), 7u);
}

TEST(AudioDeviceCatalogue, HeadsetIsOneDeviceWithTheCardAsIdForBothDirections)
{
    const AudioDeviceList list = AudioDevices::catalogue(office());
    auto headset = list.device("alsa_card.usb-Jabra_Evolve-00");
    ASSERT_TRUE(headset);
    EXPECT_EQ(headset->name, "Jabra Evolve");
    EXPECT_EQ(headset->kind, AudioDeviceKind::usb);
    // The channel counts come from different endpoints: 1 from the microphone and 2 from the sink.
    // The 2-channel monitor on the same card must not raise the input count.
    EXPECT_EQ(headset->inputChannels, 1);
    EXPECT_EQ(headset->outputChannels, 2);
    EXPECT_EQ(headset->sampleRate, 16000);
    EXPECT_EQ(headset->sinkName, "alsa_output.usb-Jabra_Evolve-00.analog-stereo");
    EXPECT_EQ(headset->sourceName, "alsa_input.usb-Jabra_Evolve-00.mono-fallback");
    // Sink and card both have index 1 in office(), so this value fits either; the microphone's
    // index 12 is ruled out.
    EXPECT_EQ(headset->deviceID, 1u);
    EXPECT_TRUE(headset->isHeadset());
    EXPECT_EQ(headset->symbol(), "headphones");

    // Bluetooth headphones in the music profile have no microphone yet; the id stays the
    // card's when a call switches the profile and renames the sink.
    auto pods = list.device("bluez_card.00_11_22_33_44_55");
    ASSERT_TRUE(pods);
    // The only source on this card is the monitor of the headphones, so 0 also shows that a
    // monitor adds no input channels to a merged device.
    EXPECT_EQ(pods->inputChannels, 0);
    EXPECT_TRUE(pods->looksLikeAirPods());
    EXPECT_EQ(pods->symbol(), "airpodspro");
}

TEST(AudioDeviceCatalogue, CardWithSeveralOutputsKeepsEachEndpointApart)
{
    const AudioDeviceList list = AudioDevices::catalogue(office());
    auto main = list.device("alsa_output.usb-Focusrite-00.main");
    auto input = list.device("alsa_input.usb-Focusrite-00.multichannel-input");
    ASSERT_TRUE(main && input);
    EXPECT_EQ(main->outputChannels, 2);
    EXPECT_EQ(main->inputChannels, 0);
    EXPECT_EQ(main->kind, AudioDeviceKind::usb);
    // The kind is judged for each endpoint by its own channels. The main output with 2 channels
    // stays a USB device, while the 8-channel input of the same card is an interface.
    EXPECT_EQ(input->kind, AudioDeviceKind::interface) << "8 input channels";
    EXPECT_EQ(input->symbol(), "slider.vertical.3");
}

TEST(AudioDeviceCatalogue, KindsPortsAndVolumesComeFromTheServer)
{
    const AudioDeviceList list = AudioDevices::catalogue(office());
    auto speakers = *list.device("alsa_output.pci-0000_00_1f.3.analog-stereo");
    EXPECT_EQ(speakers.kind, AudioDeviceKind::builtIn);
    EXPECT_TRUE(AudioDevices::builtInOutputIsHeadphones(speakers));
    EXPECT_EQ(speakers.menuTitle(), "Built-in Audio Analog Stereo · eingebaut");

    auto mic = *list.device("alsa_input.pci-0000_00_1f.3.analog-stereo");
    EXPECT_TRUE(mic.hasHardwareInputVolume);
    EXPECT_FALSE(AudioDevices::builtInOutputIsHeadphones(mic)) << "no output at all";

    auto hdmi = *list.device("alsa_output.pci-0000_01_00.1.hdmi-stereo");
    EXPECT_EQ(hdmi.kind, AudioDeviceKind::display);
    EXPECT_EQ(list.device("test_sink")->kind, AudioDeviceKind::virtualDevice);

    // Headphones on anything but the built-in output do not count as the jack.
    AudioDeviceInfo usbWithJack = *list.device("alsa_card.usb-Jabra_Evolve-00");
    // Set by hand because the flag is not given for the headset in office(). The device has
    // outputs and active headphones, so only its USB kind can make the answer false.
    usbWithJack.headphonesActive = true;
    EXPECT_FALSE(AudioDevices::builtInOutputIsHeadphones(usbWithJack));
}

TEST(AudioDeviceCatalogue, DefaultsMapToTheDevicesOfTheDefaultSinkAndSource)
{
    SoundServerState s = office();
    AudioDeviceList list = AudioDevices::catalogue(s);
    EXPECT_EQ(list.defaultOutput()->id, "alsa_card.usb-Jabra_Evolve-00");
    EXPECT_EQ(list.defaultInput()->id, "alsa_input.pci-0000_00_1f.3.analog-stereo");

    // A monitor chosen as default source is no microphone; an unknown name is no device.
    s.defaultSource = "test_sink.monitor";
    s.defaultSink = "gone";
    // The list does not follow later changes to the state, so new default names need a new
    // catalogue.
    list = AudioDevices::catalogue(s);
    EXPECT_FALSE(list.defaultInput());
    EXPECT_FALSE(list.defaultOutput());
}

TEST(AudioDeviceCatalogue, NamelessOrChannellessEndpointsAreSkipped)
{
    SoundServerState s;
    // Each endpoint lacks one thing: the first its name, the second its channels, the third only
    // its description. Just the third can still be used, so one device remains.
    s.sinks = {endpoint(0, "", "No name", 2), endpoint(1, "silent", "No channels", 0), endpoint(2, "ok", "", 1)};
    const AudioDeviceList list = AudioDevices::catalogue(s);
    ASSERT_EQ(list.devices.size(), 1u);
    EXPECT_EQ(list.devices[0].name, "ok") << "the name stands in for a missing description";
    EXPECT_TRUE(AudioDevices::catalogue(SoundServerState{}).devices.empty());
}

// One row of the kind table: the arguments of kindOf() in their order, followed by the expected
// result.
struct KindCase {
    Properties properties;
    bool displayPort;
    std::string driver;
    int inputs;
    int outputs;
    AudioDeviceKind expected;
};

TEST(AudioDeviceCatalogue, KindTable)
{
    // Several rows fix which hint wins when two disagree. A display port beats the PCI bus, and
    // the class "abstract" beats the USB bus, while the class "sound" leaves it in force. For USB,
    // more than two channels in either direction mean an interface: 1 in and 2 out stay usb, 0 in
    // and 3 out do not. FireWire is an interface even with 2 and 2.
    const std::vector<KindCase> cases = {
        {{{"device.bus", "pci"}}, false, "", 2, 2, AudioDeviceKind::builtIn},
        {{{"device.form_factor", "internal"}}, false, "", 2, 0, AudioDeviceKind::builtIn},
        {{{"device.bus", "pci"}}, true, "", 0, 2, AudioDeviceKind::display},
        {{{"device.form_factor", "tv"}}, false, "", 0, 2, AudioDeviceKind::display},
        {{{"device.bus", "bluetooth"}}, false, "", 1, 2, AudioDeviceKind::bluetooth},
        {{{"device.api", "bluez5"}}, false, "", 0, 2, AudioDeviceKind::bluetooth},
        {{{"device.bus", "usb"}}, false, "", 1, 2, AudioDeviceKind::usb},
        {{{"device.bus", "usb"}}, false, "", 0, 3, AudioDeviceKind::interface},
        {{{"device.bus", "usb"}}, false, "", 3, 0, AudioDeviceKind::interface},
        {{{"device.bus", "firewire"}}, false, "", 2, 2, AudioDeviceKind::interface},
        {{{"raop.ip", "10.0.0.5"}}, false, "", 0, 2, AudioDeviceKind::airPlay},
        {{{"device.class", "filter"}}, false, "module-combine-sink.c", 0, 2, AudioDeviceKind::aggregate},
        {{{"device.class", "abstract"}}, false, "module-null-sink.c", 0, 2, AudioDeviceKind::virtualDevice},
        {{{"device.class", "abstract"}, {"device.bus", "usb"}}, false, "", 0, 2, AudioDeviceKind::virtualDevice},
        {{{"device.class", "sound"}, {"device.bus", "usb"}}, false, "", 0, 2, AudioDeviceKind::usb},
        {{}, false, "", 2, 2, AudioDeviceKind::other},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(AudioDevices::kindOf(c.properties, c.displayPort, c.driver, c.inputs, c.outputs), c.expected)
            << rawValue(c.expected);
}

TEST(AudioDeviceInfo, DerivedTexts)
{
    // Fills just the fields the derived texts are checked against; the id and the endpoint names
    // keep their defaults.
    auto device = [](AudioDeviceKind kind, std::string name, int in, int out, double rate = 48000) {
        AudioDeviceInfo d;
        d.kind = kind;
        d.name = std::move(name);
        d.inputChannels = in;
        d.outputChannels = out;
        d.sampleRate = rate;
        return d;
    };
    struct Case {
        AudioDeviceInfo device;
        bool airPods;
        bool headset;
        const char* symbol;
        const char* menuTitle;
    };
    // Looking like AirPods takes Bluetooth as well as the name, in any case of letters: "my
    // airpods" matches, the USB "AirPods Clone" does not. A headset needs both directions, but an
    // interface with 8 and 8 is none. The Bluetooth speaker gets the headphones symbol without
    // being a headset, so symbol and flag must not be derived from one another.
    const std::vector<Case> cases = {
        {device(AudioDeviceKind::usb, "Headset", 1, 2), false, true, "headphones", "Headset · USB"},
        {device(AudioDeviceKind::usb, "Mic", 1, 0), false, false, "mic", "Mic · USB"},
        {device(AudioDeviceKind::usb, "AirPods Clone", 1, 2), false, true, "headphones", "AirPods Clone · USB"},
        {device(AudioDeviceKind::bluetooth, "my airpods", 1, 2), true, true, "airpodspro", "my airpods · Bluetooth"},
        {device(AudioDeviceKind::bluetooth, "Speaker", 0, 2), false, false, "headphones", "Speaker · Bluetooth"},
        {device(AudioDeviceKind::builtIn, "Lautsprecher", 0, 2), false, false, "desktopcomputer", "Lautsprecher · eingebaut"},
        {device(AudioDeviceKind::interface, "Scarlett", 8, 8), false, false, "slider.vertical.3", "Scarlett · Audio-Interface"},
        {device(AudioDeviceKind::display, "HDMI", 0, 2), false, false, "display", "HDMI · Monitor"},
        {device(AudioDeviceKind::airPlay, "Wohnzimmer", 0, 2), false, false, "airplayaudio", "Wohnzimmer · AirPlay"},
        {device(AudioDeviceKind::virtualDevice, "Null", 0, 2), false, false, "speaker.wave.2", "Null · virtuell"},
        {device(AudioDeviceKind::aggregate, "Beide", 0, 4), false, false, "speaker.wave.2", "Beide · kombiniert"},
        {device(AudioDeviceKind::other, "X", 0, 2), false, false, "speaker.wave.2", "X · Gerät"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.name);
        EXPECT_EQ(c.device.looksLikeAirPods(), c.airPods);
        EXPECT_EQ(c.device.isHeadset(), c.headset);
        EXPECT_EQ(c.device.symbol(), c.symbol);
        EXPECT_EQ(c.device.menuTitle(), c.menuTitle);
    }

    EXPECT_EQ(device(AudioDeviceKind::usb, "", 1, 0, 44100.0).formatText(), "44100 Hz");
    // The rate is cut off, not rounded: 44100.9 would otherwise read 44101. Zero and negative
    // rates below count as unknown and give a question mark.
    EXPECT_EQ(device(AudioDeviceKind::usb, "", 1, 0, 44100.9).formatText(), "44100 Hz");
    EXPECT_EQ(device(AudioDeviceKind::usb, "", 1, 0, 0).formatText(), "? Hz");
    EXPECT_EQ(device(AudioDeviceKind::usb, "", 1, 0, -5).formatText(), "? Hz");
}

TEST(AudioDeviceInfo, EqualityAndHashCoverEveryField)
{
    AudioDeviceInfo a;
    a.id = "x";
    AudioDeviceInfo b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<AudioDeviceInfo>{}(a), std::hash<AudioDeviceInfo>{}(b));
    b.hasHardwareInputVolume = true;
    EXPECT_NE(a, b);
    // Going back to the copy first leaves the sample rate as the one field set differently, so the
    // hash difference cannot come from the volume flag.
    b = a;
    b.sampleRate = 8000;
    EXPECT_NE(std::hash<AudioDeviceInfo>{}(a), std::hash<AudioDeviceInfo>{}(b));
}

} // namespace audio_device_catalogue_test
} // namespace rz
