/*
 * Records through the greeting recorder from a private PulseAudio server. One test plays a
 * generated 440 Hz tone into a null sink whose monitor is the default source, takes a recording,
 * then checks its format with soxi and its level and pitch from the samples themselves. The other
 * points the backend at a socket path where nothing listens and expects start() to throw without
 * leaving a file. Both rely on the process having been isolated beforehand.
 */
#include "media/base/SIPError.h"
#include "platform/audio/PulseAudioBackend.h"
#include "sounds/GreetingRecorder.h"
#include "sounds/SoundTools.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace rz {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::PulseAudioServer;

const bool isolated = PulseAudioServer::isolateThisProcess();

// The samples of a 44-byte-header WAV file.
std::vector<std::int16_t> wavSamples(const fs::path& file)
{
    // The whole file is read as raw bytes; the header is skipped by its fixed length, not parsed.
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // Also guards the subtraction below: the sizes are unsigned, so a shorter file would wrap to a
    // huge sample count.
    if (bytes.size() <= 44)
        return {};
    // An odd last byte is dropped: 49 bytes leave 5 after the header, hence 2 samples and 4 copied
    // bytes.
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

TEST(GreetingRecorderOnPulseAudio, RecordsTheDefaultSourceAsCDQualityMonoWav)
{
    ASSERT_TRUE(isolated);
    test::requireTools({"pacat", "soxi"});
    // The tone goes into a null sink; its monitor is the default source, the "microphone".
    PulseAudioServer pulse({"module-null-sink sink_name=speakers"});
    ASSERT_TRUE(pulse.running()) << pulse.log();
    pulse.setDefaultSource("speakers.monitor");
    test::TempDir dir("rz-greeting-pulse");

    const int rate = 44100;
    // Twenty seconds outlast the wait of up to 10 s below, so the tone is still playing when the
    // take ends.
    std::vector<float> tone(std::size_t(rate) * 20);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    const fs::path toneFile = dir / "tone.f32";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // pacat opens it.
    std::ofstream(toneFile, std::ios::binary).write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 4));
    auto player = test::PeerProcess::start(pulse.playCommand("speakers", toneFile, rate), dir / "pacat.log");
    ASSERT_TRUE(player);

    GreetingRecorder::Options options;
    options.backend = std::make_shared<PulseAudioBackend>(PulseAudioBackend::Options{.server = pulse.address()});
    options.folder = dir.path();
    GreetingRecorder recorder(options);
    recorder.start();
    ASSERT_TRUE(recorder.isRecording());
    // Waiting for 1.5 s leaves a margin over the full second of samples that the measurement
    // needs.
    ASSERT_TRUE(test::processEventsUntil([&] { return recorder.elapsed() >= 1.5; }, 10s)) << recorder.elapsed();
    auto take = recorder.finish();
    player->stop();
    ASSERT_TRUE(take);

    EXPECT_EQ(test::runTool({"soxi", "-r", take->string()}, dir / "rate.log"), "44100");
    EXPECT_EQ(test::runTool({"soxi", "-c", take->string()}, dir / "channels.log"), "1");
    EXPECT_EQ(test::runTool({"soxi", "-b", take->string()}, dir / "bits.log"), "16");
    EXPECT_EQ(test::runTool({"soxi", "-e", take->string()}, dir / "encoding.log"), "Signed Integer PCM");

    // The tone is there: its level, and its frequency by counting zero crossings over the
    // loudest second.
    const std::vector<std::int16_t> samples = wavSamples(*take);
    ASSERT_GE(samples.size(), std::size_t(rate));
    // The second measured is the last one of the take, so silence before the tone came through
    // does not count. The assertion above keeps this subtraction from wrapping.
    const std::size_t from = samples.size() - std::size_t(rate);
    double energy = 0;
    int crossings = 0;
    for (std::size_t i = from; i < samples.size(); ++i) {
        energy += double(samples[i]) * samples[i];
        // The first sample has no predecessor inside the window, and with from at 0 the index i -
        // 1 would leave the vector. Zero counts as positive, so touching it from above is no
        // crossing.
        if (i > from && (samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    }
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354 of full scale.
    const double rms = std::sqrt(energy / rate) / 32768.0;
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.05);
    // A sine crosses zero twice per period, so 880 crossings in the second mean 440 Hz.
    EXPECT_NEAR(crossings / 2.0, 440.0, 10.0);
}

TEST(GreetingRecorderOnPulseAudio, WithoutServerTheTakeDoesNotStart)
{
    ASSERT_TRUE(isolated);
    test::TempDir dir("rz-greeting-pulse");
    GreetingRecorder::Options options;
    options.backend = std::make_shared<PulseAudioBackend>(
        PulseAudioBackend::Options{.server = "unix:" + (dir / "no-server").string(), .timeout = 1000ms});
    options.folder = dir.path();
    GreetingRecorder recorder(options);
    try {
        recorder.start();
        // FAIL() leaves the test at once, so the checks after the catch run only when start()
        // threw.
        FAIL() << "started without a sound server";
    } catch (const SIPError& error) {
        EXPECT_EQ(error.message(), "Aufnahme konnte nicht gestartet werden. Ist das Mikrofon erlaubt?");
    }
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
} // namespace rz
