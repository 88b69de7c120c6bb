/*
 * Drives the greeting recorder with an in-memory microphone and a virtual clock, so takes of
 * several seconds need no real waiting. speak() feeds tone blocks and advances the clock by the
 * same length, which moves both the recorded audio and the recorder's elapsed time. The tests
 * follow a take from start() to finish() or cancel() and watch the folder to see who owns the file
 * at each point: the recorder until the take is handed out, the caller afterwards.
 */
#include "media/base/SIPError.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/engine/VirtualTime.h"
#include "sounds/GreetingRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sys/stat.h>

namespace rz {
namespace greeting_recorder_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A recorder on the in-memory microphone, in virtual time: the test speaks into the
// microphone in the rhythm of the clock.
class GreetingRecorderFixture : public testing::Test {
protected:
    // The recorder's main queue is made from this clock, so its timed work runs when a test
    // advances the time.
    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<FakeAudioBackend> sound = FakeAudioBackend::withDevices();
    test::TempDir dir{"rz-greeting"};

    // The default limit of 120 s is far above what the tests speak; a test of the limit passes a
    // smaller one.
    std::unique_ptr<GreetingRecorder> makeRecorder(double longestSeconds = 120)
    {
        GreetingRecorder::Options options;
        options.backend = sound;
        options.mainQueue = time->makeQueue("main");
        options.longestSeconds = longestSeconds;
        options.folder = dir.path();
        return std::make_unique<GreetingRecorder>(options);
    }

    // `seconds` of a 440 Hz tone into the microphone, 20 ms at a time, the clock moving along.
    void speak(double seconds)
    {
        // 44100 samples per second times 0.02 s gives 882.
        const int block = 882; // 20 ms at 44.1 kHz
        // Whole blocks are sent, so a length is rounded up: 0.25 s is 11025 samples or 12.5
        // blocks, and 13 blocks make 0.26 s.
        for (int sent = 0; sent < int(seconds * 44100); sent += block) {
            std::vector<float> samples(block);
            for (int i = 0; i < block; ++i)
                samples[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * (sent + i) / 44100.0));
            // The phase runs on from sent + i, so the tone has no jump between blocks. Feeding
            // comes before the clock moves, so the audio is there when timed work looks for it.
            sound->feedMicrophone(samples, 44100);
            time->advance(20ms);
        }
    }

    // The directory order is unspecified, so compare the result only when at most one file is
    // expected.
    std::vector<fs::path> takes() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            found.push_back(entry.path());
        return found;
    }
};

TEST_F(GreetingRecorderFixture, ATakeIsAWavFileInAPrivateFolderWithAFreshName)
{
    auto recorder = makeRecorder();
    recorder->start();
    EXPECT_TRUE(recorder->isRecording());
    ASSERT_TRUE(recorder->file());
    EXPECT_EQ(recorder->file()->parent_path(), dir.path());
    const std::string name = recorder->file()->filename().string();
    EXPECT_TRUE(name.starts_with("ansage-") && name.ends_with(".wav")) << name;
    // 7 characters of prefix, 36 of the fresh part and 4 of the extension make 47.
    EXPECT_EQ(name.size(), std::string("ansage-").size() + 36 + 4);
    struct stat info {};
    ASSERT_EQ(::stat(recorder->file()->c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    speak(1.0);
    // elapsed() may lag by one refresh of 0.2 s, which the tolerance of 0.25 covers.
    EXPECT_NEAR(recorder->elapsed(), 1.0, 0.25) << "refreshed every 0.2 s";
    auto take = recorder->finish();
    ASSERT_TRUE(take);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_NEAR(TelephoneAudio::duration(*take), 1.0, 0.03);
    EXPECT_EQ(recorder->finish(), take) << "asked again, the same answer";
}

TEST_F(GreetingRecorderFixture, AQuarterSecondIsNoTake)
{
    auto recorder = makeRecorder();
    recorder->start();
    speak(0.25);
    // The microphone delivered 0.26 s here, which is still too short, while the tests accept 1.0
    // s.
    EXPECT_EQ(recorder->finish(), std::nullopt);
    EXPECT_FALSE(recorder->isRecording());
}

TEST_F(GreetingRecorderFixture, TheLongestLengthEndsTheTakeAndALaterFinishHandsItOut)
{
    auto recorder = makeRecorder(2.0);
    recorder->start();
    // A second more than the limit is spoken; it must not lengthen the take or the elapsed time.
    speak(3.0);
    EXPECT_FALSE(recorder->isRecording()) << "the take ended by itself";
    EXPECT_NEAR(recorder->elapsed(), 2.0, 0.01);
    auto take = recorder->finish();
    ASSERT_TRUE(take) << "a take that reached its limit is kept";
    EXPECT_NEAR(TelephoneAudio::duration(*take), 2.0, 0.01);
}

TEST_F(GreetingRecorderFixture, CancelDeletesTheTake)
{
    auto recorder = makeRecorder();
    recorder->start();
    speak(1.0);
    // The path is copied first, because file() is empty once the take is cancelled.
    const fs::path file = *recorder->file();
    recorder->cancel();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->file(), std::nullopt);
    EXPECT_EQ(recorder->finish(), std::nullopt);
}

TEST_F(GreetingRecorderFixture, OnlyHandedOutTakesOutliveTheNextStartAndTheRecorder)
{
    auto recorder = makeRecorder();
    recorder->start();
    speak(0.1);
    const fs::path tooShort = *recorder->file();
    // Refusing a short take does not delete its file; that waits for the next start().
    EXPECT_EQ(recorder->finish(), std::nullopt);
    EXPECT_TRUE(fs::exists(tooShort));

    recorder->start();
    EXPECT_FALSE(fs::exists(tooShort)) << "a take nobody took goes with the next start";
    speak(1.0);
    auto kept = recorder->finish();
    ASSERT_TRUE(kept);

    recorder->start();
    EXPECT_TRUE(fs::exists(*kept)) << "a handed-out take belongs to the caller";
    // Copied because the recorder that knows this path is destroyed two lines on.
    const fs::path running = *recorder->file();
    speak(0.5);
    recorder.reset();
    EXPECT_FALSE(fs::exists(running)) << "the recorder takes its unfinished take with it";
    // Of the three takes started here, the one handed out by finish() is left.
    EXPECT_EQ(takes(), std::vector<fs::path>{*kept});
}

TEST_F(GreetingRecorderFixture, FinishWithoutStartAnswersNothing)
{
    auto recorder = makeRecorder();
    EXPECT_EQ(recorder->finish(), std::nullopt);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->elapsed(), 0);
}

TEST_F(GreetingRecorderFixture, AMicrophoneThatDoesNotStartGivesTheGermanError)
{
    // The refusal is set before start(), which is where the device gets opened and the error must
    // surface.
    sound->refuse("fake_mic");
    auto recorder = makeRecorder();
    try {
        recorder->start();
        FAIL() << "started without a microphone";
    } catch (const SIPError& error) {
        EXPECT_EQ(error.message(), "Aufnahme konnte nicht gestartet werden. Ist das Mikrofon erlaubt?");
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(takes().empty()) << "no file is left behind";
}

} // namespace greeting_recorder_test
} // namespace rz
