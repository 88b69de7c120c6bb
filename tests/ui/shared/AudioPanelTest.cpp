// The level meter's math and the audio panel's choices and texts.
#include "ui/shared/AudioPanelText.h"
#include "ui/shared/LevelMeter.h"

#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

namespace rz {
namespace audio_panel_test {

// Checks how the level meter turns a peak into a bar and a colour, and which choices and texts the
// audio panel shows. The peak in dBFS first becomes a share of the bar, and the colour is chosen
// from that share, not from the decibels; a reading brings both together with its text lines from
// optional statistics. The panel tests feed hand-built devices and processing plans to text
// functions. No state is shared, so the tests can run in any order.
TEST(LevelMeter, BarAndTintFollowThePeak)
{
    // The range from −60 to 0 dBFS is spread evenly over the bar, (peak + 60) / 60, and cut off at
    // both ends. −20 gives 40 / 60 = 2/3, −11.9 gives 48.1 / 60 = 0.80166, and +6 would give 1.1
    // but stays at 1.
    struct Case {
        double peakDB;
        double bar;
        LevelMeter::Tint tint;
    } cases[] = {
        {-120, 0.0, LevelMeter::Tint::green},   // silence, or nothing measured yet
        {-70, 0.0, LevelMeter::Tint::green},
        {-60, 0.0, LevelMeter::Tint::green},    // −60 dBFS or lower: an empty bar
        {-20, 2.0 / 3.0, LevelMeter::Tint::green},
        {-12, 0.8, LevelMeter::Tint::green},     // orange only above 0.8
        {-11.9, 0.80166, LevelMeter::Tint::orange},
        {-6, 0.9, LevelMeter::Tint::orange},
        {-3, 0.95, LevelMeter::Tint::orange},    // red only above 0.95
        {-1, 0.98333, LevelMeter::Tint::red},
        {0, 1.0, LevelMeter::Tint::red},
        {6, 1.0, LevelMeter::Tint::red},         // limited to a full bar
    };
    for (const Case& c : cases) {
        // The table's values are rounded to five places, hence the tolerance. The tint below is
        // exact: −12 gives 0.8 and must not come out a hair above it, or the bar would already be
        // orange.
        EXPECT_NEAR(LevelMeter::barValue(c.peakDB), c.bar, 1e-4) << c.peakDB;
        EXPECT_EQ(LevelMeter::tintOf(LevelMeter::barValue(c.peakDB)), c.tint) << c.peakDB;
    }
}

TEST(LevelMeter, WithoutStatisticsTheMeterIsEmptyWithItsHint)
{
    // No statistics is a state of its own, different from statistics that report silence: it shows
    // a hint in place of numbers and leaves the device line empty.
    const LevelMeter meter = LevelMeter::reading(std::nullopt);
    EXPECT_EQ(meter.bar, 0.0);
    EXPECT_FALSE(meter.hasStatistics);
    EXPECT_EQ(meter.levelLine, "Anzeige während eines Gesprächs oder beim Mikrofontest");
    EXPECT_TRUE(meter.deviceLine.isEmpty());
}

TEST(LevelMeter, WithStatisticsItShowsLevelsAndTheMicrophone)
{
    AudioIO::Stats stats;
    // Levels are rounded to one decimal, −18.26 to "-18.3", while the sample rate loses its
    // fraction: 44100.9 becomes 44100, not 44101.
    stats.rmsDB = -18.26f;
    stats.peakDB = -6.0f;
    stats.clipCount = 2;
    stats.inputDevice = "USB-Mikrofon";
    stats.inputSampleRate = 44100.9;
    stats.inputChannels = 2;
    stats.usedChannel = "gemischt";
    const LevelMeter meter = LevelMeter::reading(stats);
    EXPECT_TRUE(meter.hasStatistics);
    EXPECT_NEAR(meter.bar, 0.9, 1e-9);
    EXPECT_EQ(meter.tint, LevelMeter::Tint::orange);
    EXPECT_EQ(meter.levelLine, "RMS -18.3 · Peak -6.0 dBFS · Clipping 2");
    EXPECT_EQ(meter.deviceLine, "USB-Mikrofon · 44100 Hz · 2 Kanal · gemischt");
    // −119 already reads as −∞, not just the floor of −120. The sign before ∞ is the typographic
    // minus, whereas numbers carry the plain hyphen, so the expected texts must keep the two
    // apart.
    stats.rmsDB = -120;
    stats.peakDB = -119;
    EXPECT_EQ(LevelMeter::reading(stats).levelLine, "RMS −∞ · Peak −∞ dBFS · Clipping 2");
}

TEST(AudioPanel, TheInputChannelPicker)
{
    using Choices = std::vector<AudioPanelText::Choice>;
    // With no channel or a single one there is nothing to choose, and the empty list says so.
    EXPECT_TRUE(AudioPanelText::inputChannelChoices(0).empty());
    EXPECT_TRUE(AudioPanelText::inputChannelChoices(1).empty());
    // The value 0 means automatic, and the others are channel numbers counted from 1, not indexes.
    // The automatic entry says what it will do: mix for two channels, take the first input for
    // four.
    EXPECT_EQ(AudioPanelText::inputChannelChoices(2),
              (Choices{{0, "Automatisch (gemischt)"}, {1, "Eingang 1"}, {2, "Eingang 2"}}));
    EXPECT_EQ(AudioPanelText::inputChannelChoices(4), (Choices{{0, "Automatisch (Eingang 1)"},
                                                               {1, "Eingang 1"},
                                                               {2, "Eingang 2"},
                                                               {3, "Eingang 3"},
                                                               {4, "Eingang 4"}}));
}

TEST(AudioPanel, TheSystemDefaultEntries)
{
    AudioDeviceInfo headset;
    headset.name = "Headset";
    EXPECT_EQ(AudioPanelText::defaultInputTitle(headset), "Systemstandard (Headset)");
    // A missing default device gives a dash for the input but the word "Standard" for the output;
    // the two functions are not interchangeable.
    EXPECT_EQ(AudioPanelText::defaultInputTitle(std::nullopt), "Systemstandard (–)");
    EXPECT_EQ(AudioPanelText::defaultOutputTitle(headset), "Systemstandard (Headset)");
    EXPECT_EQ(AudioPanelText::defaultOutputTitle(std::nullopt), "Systemstandard (Standard)");
}

TEST(AudioPanel, TheDeviceLines)
{
    AudioDeviceInfo device;
    device.kind = AudioDeviceKind::usb;
    device.inputChannels = 1;
    device.outputChannels = 2;
    device.sampleRate = 48000;
    // The flag picks the side: true reads the input channels (1), false the output channels (2) of
    // the same device.
    EXPECT_EQ(AudioPanelText::deviceLine(device, true), "USB · 1 Kanal · 48000 Hz");
    EXPECT_EQ(AudioPanelText::deviceLine(device, false), "USB · 2 Kanal · 48000 Hz");
    // A rate of 0 means it is not known and shows as a question mark instead of "0 Hz".
    device.sampleRate = 0;
    device.kind = AudioDeviceKind::builtIn;
    EXPECT_EQ(AudioPanelText::deviceLine(device, false), "eingebaut · 2 Kanal · ? Hz");
}

TEST(AudioPanel, TheAutomaticModesSummary)
{
    AudioProcessingPlan plan;
    plan.useVoiceProcessing = true;
    plan.echoDucking = true;
    plan.noise = NoiseSuppression::off;
    plan.agc = false;
    // The voice processing does it all, whatever the plan's other flags say.
    EXPECT_EQ(AudioPanelText::processingSummary(plan), "Echounterdrückung: AN (WebRTC) · Rauschunterdrückung: WebRTC · AGC: an");
    // With the voice processing off, the plan's own flags count. Ducking is still set, so the echo
    // text is the simple damping; once it is cleared below, the text becomes "AUS".
    plan.useVoiceProcessing = false;
    EXPECT_EQ(AudioPanelText::processingSummary(plan), "Echounterdrückung: einfach (Dämpfung) · Rauschunterdrückung: Aus · AGC: aus");
    plan.echoDucking = false;
    plan.noise = NoiseSuppression::strong;
    plan.agc = true;
    EXPECT_EQ(AudioPanelText::processingSummary(plan), "Echounterdrückung: AUS · Rauschunterdrückung: Stark · AGC: an");
}

TEST(AudioPanel, TheEchoNoteOnlyForWebRTCThatCannotRun)
{
    // The mode is what the user asked for, the plan what will really run. The note appears when
    // the two disagree: WebRTC chosen, but a plan without voice processing, which is how a new
    // plan starts.
    AudioProcessingPlan without;
    AudioProcessingPlan with;
    with.useVoiceProcessing = true;
    EXPECT_TRUE(AudioPanelText::showsEchoNote(EchoMode::appleVoiceProcessing, without));
    EXPECT_FALSE(AudioPanelText::showsEchoNote(EchoMode::appleVoiceProcessing, with));
    EXPECT_FALSE(AudioPanelText::showsEchoNote(EchoMode::ducking, without));
    EXPECT_FALSE(AudioPanelText::showsEchoNote(EchoMode::off, without));
    EXPECT_TRUE(AudioPanelText::echoNote().startsWith("WebRTC-Echounterdrückung funktioniert auf dem Computer nur"));
    EXPECT_EQ(AudioPanelText::title(EchoMode::appleVoiceProcessing), "WebRTC (AEC)");
    EXPECT_TRUE(AudioPanelText::airPodsNote().contains("am AirPods-Stiel"));
    EXPECT_FALSE(AudioPanelText::airPodsNote().contains("Kontrollzentrum"));
    EXPECT_FALSE(AudioPanelText::airPodsNote().contains("stumm"));
    EXPECT_EQ(AudioPanelText::gainText(1.0), "1.0×");
}

} // namespace audio_panel_test
} // namespace rz
