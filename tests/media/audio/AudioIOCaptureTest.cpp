// The microphone path of the audio engine: reading the device's channels, conversion to the
// chain rate, metering, muting and cutting into frames.
#include "media/audio/AudioEngineFixture.h"
#include "media/audio/AudioSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace rz::test {
namespace audio_io_capture_test {

using namespace std::chrono_literals;

// ---- Reading a captured block

CaptureBuffer integerBuffer(const std::vector<std::int16_t>& interleaved, int channels, double rate = 48000)
{
    CaptureBuffer b;
    // Two bytes per 16-bit sample; the copy below keeps the machine's own byte order.
    b.data.resize(interleaved.size() * 2);
    std::memcpy(b.data.data(), interleaved.data(), b.data.size());
    b.sampleRate = rate;
    // A frame is one sample of each channel: four samples in two channels make two frames. Samples
    // left over from an incomplete frame are not counted.
    b.frames = std::uint32_t(interleaved.size() / std::size_t(channels));
    b.channelsPerFrame = channels;
    b.bitsPerChannel = 16;
    b.bytesPerFrame = 2 * channels;
    return b;
}

// Settings from 1 on name a channel, and one beyond the last is taken as the last: 5 of 2 becomes
// 2. Setting 0 leaves the choice to the engine: mono as it is, stereo averaged, and the first
// channel of a device with four.
struct ChannelCase {
    int channels;
    int setting;
    std::vector<float> expected; // of the frames {1000·(c+1) + i} for channel c, frame i
    std::string description;
};

TEST(AudioIOExtractChannel, PicksOrMixesTheChannelsTheSettingNames)
{
    // In the second case frame 0 holds 1000 and 2000, which average to 1500, and frame 1 holds
    // 1001 and 2001, which average to 1501.
    const std::vector<ChannelCase> cases{
        {1, 0, {1000, 1001}, "Mono"},
        {2, 0, {1500, 1501}, "Stereo gemischt"},
        {2, 2, {2000, 2001}, "Eingang 2 von 2"},
        {2, 5, {2000, 2001}, "Eingang 2 von 2"},
        {4, 0, {1000, 1001}, "Eingang 1 von 4 (automatisch)"},
        {4, 3, {3000, 3001}, "Eingang 3 von 4"},
        {1, -1, {1000, 1001}, "Mono"},
    };
    for (const auto& c : cases) {
        std::vector<std::int16_t> data;
        // Frames outside, channels inside, which gives the interleaved order: for two channels
        // 1000, 2000, 1001, 2001.
        for (int i = 0; i < 2; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                data.push_back(std::int16_t(1000 * (ch + 1) + i));
        const auto result = AudioIO::extractChannel(integerBuffer(data, c.channels), c.setting);
        // The result is dereferenced below, so a refused block has to end the test here.
        ASSERT_TRUE(result) << c.description;
        ASSERT_EQ(result->samples.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_FLOAT_EQ(result->samples[i] * 32768, c.expected[i]) << c.description;
        EXPECT_EQ(result->description, c.description);
        EXPECT_EQ(result->channels, c.channels);
        EXPECT_EQ(result->rate, 48000);
    }
}

TEST(AudioIOExtractChannel, ReadsEverySampleFormat)
{
    // 24-bit packed little-endian: 0x800000 is full scale negative.
    CaptureBuffer packed;
    // Three frames, low byte first: 0x800000, 0x7fffff and 0x400000. Divided by 2^23 they give -1,
    // 8388607/8388608, which is just under 1 and so compared with a tolerance, and 0.5.
    packed.data = {0x00, 0x00, 0x80, 0xff, 0xff, 0x7f, 0x00, 0x00, 0x40};
    packed.sampleRate = 44100;
    packed.frames = 3;
    packed.channelsPerFrame = 1;
    packed.bitsPerChannel = 24;
    packed.bytesPerFrame = 3;
    auto r = AudioIO::extractChannel(packed, 0);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->samples[0], -1.0f);
    EXPECT_NEAR(r->samples[1], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(r->samples[2], 0.5f);

    // 24 significant bits in the low bits of 32-bit words, unless aligned high.
    CaptureBuffer low;
    // With the value in the low 24 bits the divisor is 2^23: 0x400000 gives 0.5 and -0x800000
    // gives -1.
    const std::int32_t words[] = {0x400000, -0x800000};
    low.data.resize(sizeof(words));
    std::memcpy(low.data.data(), words, sizeof(words));
    low.sampleRate = 48000;
    low.frames = 2;
    low.channelsPerFrame = 1;
    low.bitsPerChannel = 24;
    low.bytesPerFrame = 4;
    r = AudioIO::extractChannel(low, 0);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->samples[0], 0.5f);
    EXPECT_FLOAT_EQ(r->samples[1], -1.0f);
    // The same bytes are now scaled as full 32-bit words, so 0x400000 becomes 2^22 / 2^31 = 1/512
    // instead of 0.5.
    low.alignedHigh = true;
    r = AudioIO::extractChannel(low, 0);
    EXPECT_FLOAT_EQ(r->samples[0], float(0x400000 / 2147483648.0));

    // 64-bit float, and a description without bytes per frame.
    CaptureBuffer doubles;
    const double values[] = {0.25, -0.75};
    doubles.data.resize(sizeof(values));
    std::memcpy(doubles.data.data(), values, sizeof(values));
    doubles.sampleRate = 16000;
    doubles.frames = 2;
    doubles.channelsPerFrame = 1;
    // The bytes per frame are left unset, so the reader has to work out the 8 bytes from 64 bits
    // and one channel.
    doubles.bitsPerChannel = 64;
    doubles.isFloat = true;
    r = AudioIO::extractChannel(doubles, 0);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->samples[0], 0.25f);
    EXPECT_FLOAT_EQ(r->samples[1], -0.75f);

    // An unknown sample size reads as silence.
    CaptureBuffer odd = doubles;
    odd.isFloat = false;
    odd.bitsPerChannel = 40;
    odd.bytesPerFrame = 5;
    // Two frames of 5 bytes, so the block is long enough and only its sample size is unknown. Such
    // a block is not refused: it keeps its length and yields zeros.
    odd.data.resize(10);
    r = AudioIO::extractChannel(odd, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->samples, (std::vector<float>{0, 0}));
}

TEST(AudioIOExtractChannel, ReadsChannelsOneAfterAnother)
{
    // Two channels of two 16-bit samples each, not interleaved.
    CaptureBuffer b = integerBuffer({100, 101, 200, 201}, 2);
    b.nonInterleaved = true;
    // Without interleaving, the bytes per frame count one channel's sample, so 2 and not 4. The
    // second channel begins after 2 frames of 2 bytes, at byte 4.
    b.bytesPerFrame = 2;
    auto r = AudioIO::extractChannel(b, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->description, "Eingang 2 von 2");
    EXPECT_FLOAT_EQ(r->samples[0] * 32768, 200);
    EXPECT_FLOAT_EQ(r->samples[1] * 32768, 201);

    // Data too short for every channel: the first channel alone.
    b.data.resize(6);
    r = AudioIO::extractChannel(b, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->description, "Eingang 1");
    EXPECT_FLOAT_EQ(r->samples[0] * 32768, 100);
    EXPECT_FLOAT_EQ(r->samples[1] * 32768, 101);
}

TEST(AudioIOExtractChannel, RefusesUnreadableBlocks)
{
    const CaptureBuffer good = integerBuffer({1, 2}, 1);
    // Each change is made to a fresh copy of the good block, so that every refusal has a single
    // cause.
    auto broken = [&](auto change) {
        CaptureBuffer b = good;
        change(b);
        return AudioIO::extractChannel(b, 0);
    };
    EXPECT_FALSE(broken([](CaptureBuffer& b) { b.frames = 0; }));
    EXPECT_FALSE(broken([](CaptureBuffer& b) { b.data.clear(); }));
    EXPECT_FALSE(broken([](CaptureBuffer& b) { b.sampleRate = 0; }));
    // NaN compares false with everything, so a check for "zero or less" alone would let it pass.
    EXPECT_FALSE(broken([](CaptureBuffer& b) { b.sampleRate = std::nan(""); }));
    // One byte cannot hold a 16-bit sample for each of two channels.
    EXPECT_FALSE(broken([](CaptureBuffer& b) { b.bytesPerFrame = 1; b.channelsPerFrame = 2; }));
    // The opposite extreme: a single frame would be far larger than the four bytes of data.
    EXPECT_FALSE(broken([](CaptureBuffer& b) { b.bytesPerFrame = 1 << 30; }));
    // A count far beyond the data yields only what the data holds.
    const auto r = broken([](CaptureBuffer& b) { b.frames = 4000000000u; });
    ASSERT_TRUE(r);
    // The claimed 4000000000 frames of 2 bytes would be 8000000000 bytes, more than 32 bits can
    // count. The four bytes present hold two samples.
    EXPECT_EQ(r->samples.size(), 2u);
}

// ---- The path into frames

class AudioIOCapture : public AudioEngineTest {};

TEST_F(AudioIOCapture, AMicrophoneAt48kHzBecomesWholeFramesAt8kHzInOrder)
{
    startWith(plainCapture());
    const auto signal = tone(440, 48000, 1.0, 0.3f);
    // Blocks of an awkward size, so that frames straddle them.
    for (std::size_t at = 0; at < signal.size(); at += 441)
        sound->feedMicrophone(std::span(signal).subspan(at, std::min<std::size_t>(441, signal.size() - at)), 48000);
    settle();
    const auto frames = takeFrames();
    // One second at 8 kHz is 8000 samples, or 50 frames of 160. Up to two may be missing, because
    // the converter holds samples back and an incomplete frame is not handed out.
    ASSERT_GE(frames.size(), 48u);
    ASSERT_LE(frames.size(), 50u);
    std::vector<std::int16_t> joined;
    for (const auto& frame : frames) {
        // 20 ms at the chain rate of 8 kHz.
        ASSERT_EQ(frame.size(), 160u);
        joined.insert(joined.end(), frame.begin(), frame.end());
    }
    // The tone arrives whole and without gaps at the chain rate (after the converter's delay).
    const auto steady = std::span<const std::int16_t>(joined).subspan(800);
    // The first 800 samples, 100 ms, are skipped so that the converter's start does not count. A
    // lost or swapped block would break the phase and spread energy away from 440 Hz.
    EXPECT_GT(toneShare(steady, 440, 8000), 0.95);
    // A sine with peak 0.3 has an rms of 0.3 / √2, about 0.212.
    EXPECT_NEAR(rms(steady), 0.3 / std::sqrt(2), 0.02);

    const AudioIO::Stats stats = audio->stats();
    EXPECT_EQ(stats.usedChannel, "Mono");
    EXPECT_EQ(stats.inputSampleRate, 48000);
    EXPECT_EQ(stats.inputChannels, 1);
    // Compared with the name of a converter built for the same two rates, so the test does not
    // depend on the wording.
    EXPECT_EQ(stats.converter, SampleRateConverter(48000, 8000).name());
    EXPECT_EQ(stats.framesCaptured, int(frames.size()));
    EXPECT_NEAR(stats.rmsDB, decibels(0.3 / std::sqrt(2)), 0.5);
    EXPECT_NEAR(stats.micLevel, 0.3, 0.01);
}

TEST_F(AudioIOCapture, TheChosenChannelOfAStereoMicrophoneIsTaken)
{
    // The device already runs at the chain rate, so no converter filters or delays the samples and
    // their exact values can be predicted.
    sound->addMicrophone("interface", "Interface", 2, 8000);
    AudioSettings settings = plainCapture();
    settings.inputDeviceID = "interface";
    startWith(settings);

    std::vector<std::int16_t> left0right1;
    for (int i = 0; i < 160; ++i) {
        left0right1.push_back(0);
        // 8192 / 32768 = 0.25 on the right and silence on the left, so the average is 0.125 and
        // the two settings give clearly different levels.
        left0right1.push_back(8192);
    }
    sound->feedRaw(integerBuffer(left0right1, 2, 8000));
    settle();
    auto frames = takeFrames();
    // 160 stereo frames make exactly one chain frame, with nothing left over for the second half
    // of the test.
    ASSERT_EQ(frames.size(), 1u);
    // Averaged, then through the soft limiter only.
    EXPECT_EQ(frames[0][100], std::int16_t(std::tanh(0.125f) * 32767.0f));
    EXPECT_EQ(audio->stats().usedChannel, "Stereo gemischt");
    EXPECT_EQ(audio->stats().inputChannels, 2);
    EXPECT_EQ(audio->stats().converter, "keine (bereits 8 kHz)");

    settings.inputChannel = 2;
    // The engine is not restarted: the new channel has to apply to the next block of the running
    // capture.
    audio->setSettings(settings);
    sound->feedRaw(integerBuffer(left0right1, 2, 8000));
    settle();
    frames = takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    // The right channel alone: tanh(0.25) is about 0.2449, which gives 8025, against 4074 for the
    // average above.
    EXPECT_EQ(frames[0][100], std::int16_t(std::tanh(0.25f) * 32767.0f));
    EXPECT_EQ(audio->stats().usedChannel, "Eingang 2 von 2");
}

TEST_F(AudioIOCapture, AWidebandCallAt16kHzNeedsNoConversion)
{
    sound->addMicrophone("wideband_mic", "Headset-Mikrofon", 1, 16000);
    AudioSettings settings = plainCapture();
    settings.inputDeviceID = "wideband_mic";
    // Set before the start, so that the engine already starts at the 16 kHz chain rate.
    audio->setWideband(true);
    startWith(settings);
    sound->feedMicrophone(tone(1000, 16000, 0.05, 0.5f), 16000);
    settle();
    const auto frames = takeFrames();
    // 0.05 s at 16 kHz is 800 samples: two frames of 320, and 160 samples that stay behind as an
    // incomplete frame.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 320u);
    EXPECT_EQ(audio->stats().converter, "keine (bereits 16 kHz)");
}

TEST_F(AudioIOCapture, MutingSendsSilentFramesButKeepsMetering)
{
    startWith(plainCapture());
    audio->setInputMuted(true);
    sound->feedMicrophone(tone(440, 8000, 0.04, 0.5f), 8000);
    settle();
    const auto frames = takeFrames();
    // 0.04 s at 8 kHz is 320 samples, so muting changes the content of the frames but not their
    // number. The far end goes on receiving a steady stream.
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& frame : frames) {
        ASSERT_EQ(frame.size(), 160u);
        EXPECT_EQ(frame, AudioFrame::silence(8000));
    }
    const AudioIO::Stats stats = audio->stats();
    // The level shown to the user drops to zero, while the two decibel values still measure the
    // real input: about -9 dB rms and -6 dB peak for a sine of 0.5.
    EXPECT_EQ(stats.micLevel, 0);
    EXPECT_NEAR(stats.rmsDB, decibels(0.5 / std::sqrt(2)), 0.5);
    EXPECT_NEAR(stats.peakDB, decibels(0.5), 0.1);
    EXPECT_EQ(stats.framesCaptured, 2);
}

TEST_F(AudioIOCapture, PeaksAreHeldAndClipsCounted)
{
    startWith(plainCapture());
    // 80 samples are 10 ms, half a frame; metering goes by block and does not wait for a whole
    // frame.
    std::vector<float> loud(80, 0.0f);
    loud[3] = 1.0f;
    // Just below full scale and negative: clips are counted by magnitude, with a threshold a
    // little under 1.
    loud[4] = -0.9995f;
    sound->feedMicrophone(loud, 8000);
    // A silent second block, so that the decay of the held peak can be seen.
    sound->feedMicrophone(std::vector<float>(80, 0.0f), 8000);
    settle();
    const AudioIO::Stats stats = audio->stats();
    EXPECT_EQ(stats.clipCount, 2);
    EXPECT_NEAR(stats.micLevel, 0.85, 1e-6); // held peak, decayed once
    // Unlike the peak, the rms covers just the latest block, which was silent; -120 is the floor
    // that stands in for the logarithm of zero.
    EXPECT_EQ(stats.rmsDB, -120);
}

TEST_F(AudioIOCapture, SamplesThatAreNotNumbersAreHeardAsSilence)
{
    startWith(plainCapture());
    std::vector<float> broken(160, std::nanf(""));
    // Infinity is beyond full scale, yet it must count neither as a clip nor as sound.
    broken[10] = std::numeric_limits<float>::infinity();
    sound->feedMicrophone(broken, 8000);
    // A good block after the bad one: a NaN that got into the state of a filter or meter would
    // spoil everything that follows.
    sound->feedMicrophone(tone(440, 8000, 0.02, 0.5f), 8000);
    settle();
    const auto frames = takeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], AudioFrame::silence(8000));
    // A sine of 0.5 has an rms of about 0.35, so 0.2 leaves room for the start of the tone but not
    // for silence.
    EXPECT_GT(rms(std::span<const std::int16_t>(frames[1])), 0.2);
    EXPECT_EQ(audio->stats().clipCount, 0);
}

TEST_F(AudioIOCapture, ABlockArrivingAfterStopOnlyUpdatesTheFormat)
{
    sound->addMicrophone("interface", "Interface", 2, 44100);
    AudioSettings settings = plainCapture();
    settings.inputDeviceID = "interface";
    startWith(settings);
    sound->feedMicrophone(tone(440, 44100, 0.1, 0.5f), 44100); // queued on the capture queue
    // Stopped before the queued block has run; settle then lets both the block and the stop step
    // run.
    audio->stop();
    settle();
    const AudioIO::Stats stats = audio->stats();
    EXPECT_TRUE(takeFrames().empty());
    // The block is neither metered nor cut into frames, but the device's rate and channel choice
    // are still noted from it.
    EXPECT_EQ(stats.framesCaptured, 0);
    EXPECT_EQ(stats.inputSampleRate, 44100);
    EXPECT_EQ(stats.usedChannel, "Stereo gemischt");
    EXPECT_EQ(stats.rmsDB, -120);
    // The dash stands for no converter: 44.1 kHz would need one, but it is not set up for a block
    // that is dropped.
    EXPECT_EQ(stats.converter, "–");
}

TEST_F(AudioIOCapture, TheCatalogueDescribesTheMicrophoneInUse)
{
    // The "device.bus" property is what the kind "USB" expected below is derived from.
    sound->addMicrophone("usb_mic", "USB-Mikrofon", 1, 48000, {{"device.bus", "usb"}});
    AudioSettings settings = plainCapture();
    settings.inputDeviceID = "usb_mic";
    startWith(settings);
    // No block has been fed, so these values have to be there from the start of the engine and
    // cannot come from captured audio.
    const AudioIO::Stats stats = audio->stats();
    EXPECT_EQ(stats.inputDevice, "USB-Mikrofon");
    EXPECT_EQ(stats.inputDeviceID, "usb_mic");
    EXPECT_EQ(stats.inputKind, "USB");
    EXPECT_EQ(stats.inputChannels, 1);
    EXPECT_TRUE(stats.captureRunning);
}

} // namespace audio_io_capture_test
} // namespace rz::test
