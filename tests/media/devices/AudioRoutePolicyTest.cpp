/*
 * Checks how a microphone and an output, chosen or default, lead to a plan for echo handling,
 * noise suppression and gain. The plan table calls AudioRoutePolicy::plan() with every input
 * spelled out. The other tests start one step earlier, with stored settings and a device list:
 * AudioRoute::resolve() picks the devices and notes fallbacks and defaults, and preview() returns
 * the chosen devices together with the plan. No sound server is involved.
 */
#include "media/devices/AudioRoute.h"
#include "media/devices/AudioRoutePolicy.h"

#include <gtest/gtest.h>

namespace rz {
namespace audio_route_policy_test {

AudioDeviceInfo device(std::string id, std::string name, AudioDeviceKind kind, int in, int out)
{
    AudioDeviceInfo d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.kind = kind;
    d.inputChannels = in;
    d.outputChannels = out;
    return d;
}

// These devices differ in just what the policy looks at: kind, name and channel counts. Being
// constants of one file, they are initialised from top to bottom, before any test uses them.
const AudioDeviceInfo builtInMic = device("mic", "Eingebautes Mikrofon", AudioDeviceKind::builtIn, 2, 0);
const AudioDeviceInfo builtInSpeakers = device("spk", "Eingebaute Lautsprecher", AudioDeviceKind::builtIn, 0, 2);
const AudioDeviceInfo usbHeadset = device("hs", "Jabra", AudioDeviceKind::usb, 1, 2);
// It has no microphone channel and is still expected to count as sound at the ear, so the kind
// alone decides for a Bluetooth output.
const AudioDeviceInfo bluetoothSpeaker = device("bt", "Box", AudioDeviceKind::bluetooth, 0, 2);
const AudioDeviceInfo airPods = device("pods", "AirPods Pro", AudioDeviceKind::bluetooth, 1, 2);
const AudioDeviceInfo interfaceMic = device("scarlett", "Scarlett", AudioDeviceKind::interface, 8, 0);
const AudioDeviceInfo usbMic = device("usbmic", "Yeti", AudioDeviceKind::usb, 1, 0);

// The defaults after the mode are one ordinary set of switches; a case names the rest only where
// it needs to differ.
AudioSettings settings(ProcessingMode mode, EchoMode echo = EchoMode::ducking, bool agc = true,
                       NoiseSuppression noise = NoiseSuppression::light, bool highPass = true)
{
    AudioSettings s;
    s.processingMode = mode;
    s.echoMode = echo;
    s.agc = agc;
    s.noiseSuppression = noise;
    s.highPass = highPass;
    return s;
}

// The three flags are passed to plan() as they stand and are not derived from the devices. A row
// can thus claim headphones or a default that the devices alone would not suggest.
struct PlanCase {
    const char* what;
    std::optional<AudioDeviceInfo> input;
    std::optional<AudioDeviceInfo> output;
    bool headphones;
    bool inputDefault;
    bool outputDefault;
    AudioSettings settings;
    AudioProcessingPlan expected;
};

// Begins with a space and a dash because it is appended to the two device names, whereas the
// manual text below is complete in itself.
const std::string onlyWithDefaults = " – WebRTC-AEC nur mit Systemstandard-Geräten möglich, einfache Echo-Dämpfung aktiv.";
const std::string manualDamping = "Manuell – WebRTC-AEC nur mit Systemstandard-Geräten möglich, einfache Dämpfung aktiv";

TEST(AudioRoutePolicy, PlanTable)
{
    using N = NoiseSuppression;
    const auto automatic = settings(ProcessingMode::automatic);
    // Every switch is set against what automatic mode chooses, which shows what it overrides.
    // Strong suppression and the disabled high-pass never reach an automatic plan; the disabled
    // gain control does, except with voice processing.
    const auto automaticNoGain = settings(ProcessingMode::automatic, EchoMode::off, false, N::strong, false);
    // The expected plan lists voice processing, damping, noise suppression, gain control,
    // high-pass and the reason. In automatic mode, headphones or a headset turn off both kinds of
    // echo handling. Otherwise voice processing needs both devices to be defaults, and damping
    // takes its place when one is not. Suppression is medium for the built-in or an absent
    // microphone and light for a USB or interface one, and light whenever the sound is at the ear.
    // Manual mode keeps the switches as set and changes only voice processing, which falls back to
    // damping without both defaults.
    const std::vector<PlanCase> cases = {
        {"built-in pair as defaults: voice processing, with gain control even when switched off",
         builtInMic, builtInSpeakers, false, true, true, automaticNoGain,
         {true, false, N::medium, true, true,
          "„Eingebautes Mikrofon“ + „Eingebaute Lautsprecher“ (Lautsprecher im Raum) – WebRTC-Echounterdrückung."}},
        {"built-in pair with the speakers chosen while another output is default: damping",
         builtInMic, builtInSpeakers, false, true, false, automaticNoGain,
         {false, true, N::medium, false, true, "„Eingebautes Mikrofon“ + „Eingebaute Lautsprecher“" + onlyWithDefaults}},
        {"USB headset as microphone and output", usbHeadset, usbHeadset, false, false, false, automaticNoGain,
         {false, false, N::light, false, true, "„Jabra“ mit Kopfhörer/Headset – kaum Echo."}},
        {"USB headset output alone is a headset too", builtInMic, usbHeadset, false, true, true, automatic,
         {false, false, N::light, true, true, "„Eingebautes Mikrofon“ mit Kopfhörer/Headset – kaum Echo."}},
        {"Bluetooth output without microphone channel", builtInMic, bluetoothSpeaker, false, true, true, automatic,
         {false, false, N::light, true, true, "„Eingebautes Mikrofon“ mit Kopfhörer/Headset – kaum Echo."}},
        {"headphones in the built-in jack", builtInMic, builtInSpeakers, true, true, true, automatic,
         {false, false, N::light, true, true, "„Eingebautes Mikrofon“ mit Kopfhörer/Headset – kaum Echo."}},
        {"AirPods as microphone and output", airPods, airPods, false, true, true, automatic,
         {false, false, N::light, true, true, "AirPods: Mikrofon und Ton am Ohr – kein Echo, die AirPods filtern selbst."}},
        {"AirPods only as output with the built-in microphone", builtInMic, airPods, false, true, true, automatic,
         {false, false, N::light, true, true, "„Eingebautes Mikrofon“ mit Kopfhörer/Headset – kaum Echo."}},
        {"no devices at all, both counting as default", std::nullopt, std::nullopt, false, true, true, automaticNoGain,
         {true, false, N::medium, true, true, "„Mikrofon“ + „Lautsprecher“ (Lautsprecher im Raum) – WebRTC-Echounterdrückung."}},
        {"no microphone with a chosen output", std::nullopt, builtInSpeakers, false, true, false, automatic,
         {false, true, N::medium, true, true, "„Mikrofon“ + „Eingebaute Lautsprecher“" + onlyWithDefaults}},
        {"USB interface microphone with built-in speakers, not both defaults", interfaceMic, builtInSpeakers, false,
         false, true, automatic,
         {false, true, N::light, true, true, "„Scarlett“ + „Eingebaute Lautsprecher“" + onlyWithDefaults}},
        {"USB microphone as defaults: light gate with voice processing", usbMic, builtInSpeakers, false, true, true,
         automatic,
         {true, false, N::light, true, true, "„Yeti“ + „Eingebaute Lautsprecher“ (Lautsprecher im Raum) – WebRTC-Echounterdrückung."}},
        {"manual voice processing with both defaults", builtInMic, builtInSpeakers, false, true, true,
         settings(ProcessingMode::manual, EchoMode::appleVoiceProcessing, false, N::strong, false),
         {true, false, N::strong, false, false, "Manuelle Einstellung"}},
        {"manual voice processing with a chosen device falls back to damping, also on a headset", usbHeadset,
         usbHeadset, false, false, true, settings(ProcessingMode::manual, EchoMode::appleVoiceProcessing, true, N::off, true),
         {false, true, N::off, true, true, manualDamping}},
        {"manual damping ignores the headset", usbHeadset, usbHeadset, true, true, true,
         settings(ProcessingMode::manual, EchoMode::ducking, false, N::medium, false),
         {false, true, N::medium, false, false, "Manuelle Einstellung"}},
        {"manual without echo handling", builtInMic, builtInSpeakers, false, false, false,
         settings(ProcessingMode::manual, EchoMode::off, true, N::light, true),
         {false, false, N::light, true, true, "Manuelle Einstellung"}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole plan is compared, including the reason, so a changed wording fails here too.
        EXPECT_EQ(AudioRoutePolicy::plan(c.input, c.output, c.headphones, c.inputDefault, c.outputDefault, c.settings),
                  c.expected);
    }
}

// Neither the headset nor the USB microphone is a default, so choosing one leaves the default
// pair. The speakers have to stay second in the list, because the test of the built-in jack
// changes them by position.
AudioDeviceList laptopWithHeadset()
{
    AudioDeviceInfo speakers = builtInSpeakers;
    AudioDeviceList list;
    list.devices = {builtInMic, speakers, usbHeadset, usbMic};
    list.defaultInputID = "mic";
    list.defaultOutputID = "spk";
    return list;
}

TEST(AudioRoutePolicy, PreviewResolvesChoicesAgainstTheDefaults)
{
    AudioSettings s;
    // Untouched settings name no device, so both sides come from the defaults and voice processing
    // is possible.
    auto preview = AudioRoutePolicy::preview(s, laptopWithHeadset());
    EXPECT_EQ(preview.input, builtInMic);
    EXPECT_EQ(preview.output, builtInSpeakers);
    EXPECT_TRUE(preview.plan.useVoiceProcessing);

    // The chosen headset is used for both directions and recognised by its one id.
    s.inputDeviceID = "hs";
    s.outputDeviceUID = "hs";
    preview = AudioRoutePolicy::preview(s, laptopWithHeadset());
    EXPECT_EQ(preview.input, usbHeadset);
    EXPECT_EQ(preview.output, usbHeadset);
    EXPECT_EQ(preview.plan.reason, "„Jabra“ mit Kopfhörer/Headset – kaum Echo.");

    // An output that has no output channels (or is gone) gives way to the default, which
    // then counts as the default.
    for (const char* stored : {"usbmic", "unplugged"}) {
        SCOPED_TRACE(stored);
        s = AudioSettings{};
        s.outputDeviceUID = stored;
        const AudioRoute route = AudioRoute::resolve(s, laptopWithHeadset());
        EXPECT_TRUE(route.outputFallback);
        // Nothing was stored for the input, and using the default without a choice is no fallback.
        EXPECT_FALSE(route.inputFallback);
        EXPECT_TRUE(route.outputIsDefault);
        EXPECT_EQ(route.output, builtInSpeakers);
        // The replacement output is the default, so the pair qualifies again for voice processing.
        // Judging by the stored id instead would give damping.
        EXPECT_TRUE(AudioRoutePolicy::preview(s, laptopWithHeadset()).plan.useVoiceProcessing);
    }
}

TEST(AudioRoutePolicy, ExplicitChoiceOfTheDefaultDeviceStillCountsAsDefault)
{
    AudioSettings s;
    s.inputDeviceID = "mic";
    const AudioRoute route = AudioRoute::resolve(s, laptopWithHeadset());
    // What counts is the device that results, not whether it was named in the settings: "mic" is
    // also the default input.
    EXPECT_TRUE(route.inputIsDefault);
    EXPECT_FALSE(route.inputFallback);

    s.inputDeviceID = "usbmic";
    const auto preview = AudioRoutePolicy::preview(s, laptopWithHeadset());
    EXPECT_EQ(preview.input, usbMic);
    // The USB microphone is present, so it is used, but it is not the default input. One such side
    // is enough to replace voice processing with damping.
    EXPECT_FALSE(preview.plan.useVoiceProcessing);
    EXPECT_TRUE(preview.plan.echoDucking);
}

TEST(AudioRoutePolicy, HeadphonesInTheBuiltInJackAndMissingDevices)
{
    AudioDeviceList list = laptopWithHeadset();
    // Position 1 holds the built-in speakers. Only this flag differs from the earlier list, and it
    // turns the plan from voice processing to none.
    list.devices[1].headphonesActive = true;
    AudioRoute route = AudioRoute::resolve(AudioSettings{}, list);
    EXPECT_TRUE(route.headphones);
    EXPECT_EQ(AudioRoutePolicy::preview(AudioSettings{}, list).plan.reason,
              "„Eingebautes Mikrofon“ mit Kopfhörer/Headset – kaum Echo.");

    // No devices and no defaults: both sides count as default.
    AudioSettings s;
    s.inputDeviceID = "mic";
    route = AudioRoute::resolve(s, AudioDeviceList{});
    EXPECT_FALSE(route.input);
    EXPECT_FALSE(route.output);
    EXPECT_TRUE(route.inputIsDefault && route.outputIsDefault);
    // A choice was stored but could not be met, so the fallback is reported even though there is
    // no default to fall back to and the input stays empty.
    EXPECT_TRUE(route.inputFallback);
    EXPECT_FALSE(route.headphones);
}

} // namespace audio_route_policy_test
} // namespace rz
