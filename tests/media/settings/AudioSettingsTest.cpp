/*
 * Pins down how AudioSettings is decoded from JSON text, migrated from older versions, defaulted
 * and encoded. A table drives the decoding test, comparing each result with a value built from the
 * defaults plus a few changes, or with nothing when decoding must fail. The remaining tests fix
 * the defaults themselves, the keys and number types that are written, and the round trip from
 * encode() back through decode().
 */
#include "media/settings/AudioSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace rz {
namespace audio_settings_test {

using json = nlohmann::json;

// Starts from the defaults, so a row names only the fields that should differ. No row changes
// version, so expected values carry the default 3 even where the input says 1, 2 or 7.
AudioSettings with(auto change)
{
    AudioSettings s;
    change(s);
    return s;
}

struct DecodeCase {
    const char* what;
    const char* text;
    std::optional<AudioSettings> expected; // nothing: the whole value fails
};

TEST(AudioSettings, DecodingTable)
{
    // The default echo mode is ducking, but input without a version is migrated as the oldest
    // format, which ends with echo handling off. That is why "{}" does not decode to a plain
    // AudioSettings{}.
    const AudioSettings defaultsWithoutEcho = with([](AudioSettings& s) { s.echoMode = EchoMode::off; });
    const std::vector<DecodeCase> cases = {
        // Good values.
        DecodeCase{"full version 3",
                   R"({"inputDeviceID":"alsa_card.usb-Jabra","outputDeviceUID":"bluez_card.00_11","inputChannel":2,
                       "processingMode":"manual","echoMode":"appleVoiceProcessing","micGain":1.5,
                       "noiseSuppression":"strong","highPass":false,"echoDucking":true,"agc":false,"version":3})",
                   with([](AudioSettings& s) {
                       // Each value set here differs from its default, so a decoder that skipped
                       // one of these keys would fail the row.
                       s.inputDeviceID = "alsa_card.usb-Jabra";
                       s.outputDeviceUID = "bluez_card.00_11";
                       s.inputChannel = 2;
                       s.processingMode = ProcessingMode::manual;
                       s.echoMode = EchoMode::appleVoiceProcessing;
                       s.micGain = 1.5;
                       s.noiseSuppression = NoiseSuppression::strong;
                       s.highPass = false;
                       s.echoDucking = true;
                       s.agc = false;
                   })},
        DecodeCase{"integral numbers written as floats and a whole-number gain",
                   R"({"inputChannel":1.0,"micGain":2,"version":3.0})",
                   with([](AudioSettings& s) {
                       // 1.0 is accepted for an integer field because it has no fraction; 1.5
                       // further down fails the whole value.
                       s.inputChannel = 1;
                       s.micGain = 2;
                   })},
        DecodeCase{"a later version keeps what it says", R"({"version":7,"echoMode":"off","processingMode":"manual"})",
                   with([](AudioSettings& s) {
                       // Neither choice is reset: the migrations for versions 1 and 2 must not run
                       // for a number above 3.
                       s.echoMode = EchoMode::off;
                       s.processingMode = ProcessingMode::manual;
                   })},
        DecodeCase{"unknown keys are ignored", R"({"version":3,"futureKey":[1,2]})", AudioSettings{}},
        // Missing keys take their defaults, then migrate.
        DecodeCase{"empty object: defaults, and no version means the oldest format", "{}", defaultsWithoutEcho},
        DecodeCase{"null counts as missing", R"({"inputDeviceID":null,"micGain":null,"version":3})", AudioSettings{}},
        DecodeCase{"version 1 resets processing choices",
                   R"({"version":1,"noiseSuppression":"strong","echoDucking":true,"processingMode":"manual",
                       "echoMode":"ducking","micGain":0.5})",
                   with([](AudioSettings& s) {
                       s.echoMode = EchoMode::off;
                       // The gain survives, while the strong suppression, the damping flag and the
                       // manual mode fall back to light, false and automatic. Echo mode becomes
                       // off, neither the stored ducking nor a kept default.
                       s.micGain = 0.5;
                   })},
        DecodeCase{"version 2 with damping becomes automatic with ducking",
                   R"({"version":2,"echoDucking":true,"processingMode":"manual","echoMode":"off"})",
                   with([](AudioSettings& s) { s.echoDucking = true; })},
        DecodeCase{"version 2 without damping turns echo handling off",
                   R"({"version":2,"processingMode":"manual","noiseSuppression":"medium"})",
                   with([](AudioSettings& s) {
                       // For version 2 the damping flag decides the echo mode, whatever echoMode
                       // says: true gave ducking in the row above despite a stored "off", and here
                       // the missing flag counts as false and gives off. Manual mode returns to
                       // automatic in both rows, but noise suppression is kept, unlike in version
                       // 1.
                       s.echoMode = EchoMode::off;
                       s.noiseSuppression = NoiseSuppression::medium;
                   })},
        DecodeCase{"version 3 keeps the manual voice processing",
                   R"({"version":3,"processingMode":"manual","echoMode":"appleVoiceProcessing"})",
                   with([](AudioSettings& s) {
                       // The same manual mode would be reset under version 2, so this row marks
                       // where migration stops.
                       s.processingMode = ProcessingMode::manual;
                       s.echoMode = EchoMode::appleVoiceProcessing;
                   })},
        // Wrong types and unknown raw values fail the whole value.
        DecodeCase{"device id as number", R"({"inputDeviceID":5,"version":3})", std::nullopt},
        DecodeCase{"channel as text", R"({"inputChannel":"1","version":3})", std::nullopt},
        DecodeCase{"channel with a fraction", R"({"inputChannel":1.5,"version":3})", std::nullopt},
        DecodeCase{"channel beyond int", R"({"inputChannel":4294967296,"version":3})", std::nullopt},
        DecodeCase{"gain as text", R"({"micGain":"1.0","version":3})", std::nullopt},
        DecodeCase{"gain too large to be a number", R"({"micGain":1e999,"version":3})", std::nullopt},
        DecodeCase{"flag as number", R"({"agc":1,"version":3})", std::nullopt},
        DecodeCase{"unknown echo mode", R"({"echoMode":"cancel","version":3})", std::nullopt},
        DecodeCase{"raw value in another case", R"({"noiseSuppression":"Light","version":3})", std::nullopt},
        DecodeCase{"mode as object", R"({"processingMode":{},"version":3})", std::nullopt},
        DecodeCase{"version as text", R"({"version":"3"})", std::nullopt},
        DecodeCase{"not an object", R"([{"version":3}])", std::nullopt},
        DecodeCase{"not JSON", R"({"version":3)", std::nullopt},
        DecodeCase{"empty text", "", std::nullopt},
    };
    // Comparing optionals keeps a failed decode distinct from one that falls back to defaults.
    // This matters for the channel 4294967296, which is 2^32: cut to 32 bits it would become 0,
    // the default channel, and the error would pass unseen. EXPECT_EQ lets the remaining rows run
    // after a mismatch, and the message names the row.
    for (const DecodeCase& c : cases)
        EXPECT_EQ(AudioSettings::decode(c.text), c.expected) << c.what << ": " << c.text;
}

// Spells out the defaults as literals. The table builds its expected values from AudioSettings{},
// so a changed default could shift both sides there and go unnoticed.
TEST(AudioSettings, FreshValueHasTheDefaults)
{
    const AudioSettings s;
    EXPECT_FALSE(s.inputDeviceID);
    EXPECT_FALSE(s.outputDeviceUID);
    EXPECT_EQ(s.inputChannel, 0);
    EXPECT_EQ(s.processingMode, ProcessingMode::automatic);
    EXPECT_EQ(s.echoMode, EchoMode::ducking);
    EXPECT_EQ(s.micGain, 1.0);
    EXPECT_EQ(s.noiseSuppression, NoiseSuppression::light);
    EXPECT_TRUE(s.highPass);
    EXPECT_FALSE(s.echoDucking);
    EXPECT_TRUE(s.agc);
    // A fresh value already has the version whose choices decode without migration.
    EXPECT_EQ(s.version, 3);
}

TEST(AudioSettings, EncodingWritesDeviceChoicesOnlyWhenSet)
{
    const json plain = AudioSettings{}.toJson();
    // Eleven fields less the two unset device choices. The exact count also catches an
    // outputDeviceUID written as null, which the next check does not look for.
    EXPECT_EQ(plain.size(), 9u);
    EXPECT_FALSE(plain.contains("inputDeviceID"));
    EXPECT_EQ(plain["echoMode"], "ducking");
    EXPECT_EQ(plain["micGain"], 1.0);
    // The JSON library treats 1 and 1.0 as equal, so the comparison above would also pass for an
    // integer; the type needs its own check.
    EXPECT_TRUE(plain["micGain"].is_number_float()) << "a gain stays a floating-point number";
    EXPECT_TRUE(plain["inputChannel"].is_number_integer());

    const json chosen = with([](AudioSettings& s) {
                            s.inputDeviceID = "mic";
                            s.outputDeviceUID = "speaker";
                        }).toJson();
    // The nine keys from before plus both device choices.
    EXPECT_EQ(chosen.size(), 11u);
    EXPECT_EQ(chosen["inputDeviceID"], "mic");
    EXPECT_EQ(chosen["outputDeviceUID"], "speaker");
}

// Runs through the full product of the three choice lists, so a value added to a list is covered
// without editing the test. Version stays 3, since an older version would have its manual mode
// reset on decoding.
TEST(AudioSettings, EveryCombinationOfChoicesSurvivesTheRoundTrip)
{
    for (ProcessingMode mode : allProcessingModes)
        for (EchoMode echo : allEchoModes)
            for (NoiseSuppression noise : allNoiseSuppressions) {
                AudioSettings s;
                s.processingMode = mode;
                s.echoMode = echo;
                s.noiseSuppression = noise;
                // Non-ASCII text and quotes have to survive JSON escaping.
                s.inputDeviceID = "ü-mic \"quoted\"";
                // In doubles this sum is 0.30000000000000004, not 0.3, so writing the gain with
                // too few digits would break equality.
                s.micGain = 0.1 + 0.2;
                // A negative channel must come back unchanged, neither rejected nor clamped to 0.
                s.inputChannel = -1;
                EXPECT_EQ(AudioSettings::decode(s.encode()), s);
            }
}

} // namespace audio_settings_test
} // namespace rz
