// The clip player against a private PulseAudio whose speaker is a null sink: streams that come
// and go (seen with pactl), a volume change heard in the sink's monitor, a clip handed out by
// a source that lags, and no server at all.
#include "platform/audio/ClipSource.h"
#include "platform/audio/PulseClipPlayer.h"
#include "support/MonitorRecording.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>

namespace rz::test {
namespace {

using namespace std::chrono_literals;

const bool isolated = PulseAudioServer::isolateThisProcess();

std::shared_ptr<const ClipPlayer::Samples> tone(double seconds, double amplitude = 0.5)
{
    auto samples = std::make_shared<ClipPlayer::Samples>(std::size_t(seconds * ClipPlayer::sampleRate));
    for (std::size_t i = 0; i < samples->size(); ++i)
        (*samples)[i] = std::int16_t(32767 * amplitude * std::sin(2 * std::numbers::pi * 440 * double(i) / ClipPlayer::sampleRate));
    return samples;
}

class ClipsOnPulse : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        ASSERT_TRUE(pulse.running()) << pulse.log();
        pulse.setDefaultSink("speakers");
    }

    std::unique_ptr<PulseClipPlayer> makePlayer()
    {
        return std::make_unique<PulseClipPlayer>(
            PulseClipPlayer::Options{.server = pulse.address(), .timeout = 2000ms, .retryAfterFailure = 200ms});
    }

    std::size_t streams() const
    {
        const std::string listed = pulse.pactl({"list", "short", "sink-inputs"}).output;
        return std::size_t(std::count(listed.begin(), listed.end(), '\n'));
    }

    PulseAudioServer pulse{{"module-null-sink sink_name=speakers"}};
    TempDir dir{"rz-clips"};
};

TEST_F(ClipsOnPulse, AOneShotClipEndsByItselfAndALoopedOneRunsUntilStopped)
{
    auto player = makePlayer();
    const auto clip = tone(0.2);
    const auto once = player->play(clip, false, 1.0f);
    EXPECT_TRUE(player->isPlaying(once));
    EXPECT_TRUE(waitUntil([&] { return !player->isPlaying(once); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return streams() == 0; }, 2s));

    const auto looped = player->play(clip, true, 1.0f);
    EXPECT_TRUE(waitUntil([&] { return streams() == 1; }, 2s));
    std::this_thread::sleep_for(1s); // five times the clip's length
    EXPECT_TRUE(player->isPlaying(looped));
    EXPECT_EQ(streams(), 1u);
    player->stop(looped);
    EXPECT_FALSE(player->isPlaying(looped));
    EXPECT_TRUE(waitUntil([&] { return streams() == 0; }, 2s));
}

TEST_F(ClipsOnPulse, AVolumeChangeIsHeardWhileTheClipPlays)
{
    auto player = makePlayer();
    MonitorRecording recording(pulse, dir, "speakers.monitor");
    ASSERT_TRUE(recording.running());
    const auto id = player->play(tone(1.0), true, 1.0f);
    ASSERT_TRUE(waitUntil([&] { return streams() == 1; }, 2s));
    std::this_thread::sleep_for(1000ms);
    player->setVolume(id, 0.25f);
    std::this_thread::sleep_for(1000ms);
    player->stop(id);
    const auto levels = MonitorRecording::levels(recording.stop(), 320);

    // A sine of half full scale is 9 dB below it; a quarter of that gain is 12 dB less.
    const double full = 20 * std::log10(0.5 / std::sqrt(2.0));
    auto windowsNear = [&](double level) {
        return std::count_if(levels.begin(), levels.end(), [&](double l) { return std::abs(l - level) < 1.0; });
    };
    EXPECT_GT(windowsNear(full), 20) << "half a second at the first volume";
    EXPECT_GT(windowsNear(full - 12.04), 20) << "half a second at a quarter of it";
    // What is heard last before the stop is the quieter clip. The last audible window is
    // judged a few windows back: the stop may cut it short, and its level with it.
    auto last = std::find_if(levels.rbegin(), levels.rend(), [](double l) { return l > -60; });
    ASSERT_GT(std::distance(last, levels.rend()), 3);
    EXPECT_NEAR(*(last + 3), full - 12.04, 3.0);
}

TEST_F(ClipsOnPulse, ClipsThatComeAndGoQuicklyOrOutliveThePlayerLeaveNothingBehind)
{
    auto player = makePlayer();
    const auto shortest = std::make_shared<const ClipPlayer::Samples>(50, std::int16_t(1000));
    const auto clip = tone(0.3);
    std::vector<ClipPlayer::ClipId> once;
    for (int i = 0; i < 30; ++i) {
        once.push_back(player->play(shortest, false, 1.0f));
        const auto looped = player->play(clip, true, 0.5f);
        if (i % 2 == 0)
            std::this_thread::sleep_for(5ms);
        player->stop(looped);
        player->setVolume(looped, 1.0f);
        player->stop(looped);
    }
    EXPECT_EQ(player->play(std::make_shared<const ClipPlayer::Samples>(), true, 1.0f), 0u) << "nothing to play";
    EXPECT_TRUE(waitUntil([&] {
        return std::none_of(once.begin(), once.end(), [&](auto id) { return player->isPlaying(id); });
    }, 10s));

    for (int i = 0; i < 5; ++i)
        player->play(clip, true, 1.0f);
    EXPECT_TRUE(waitUntil([&] { return streams() == 5; }, 5s));
    player.reset();
    EXPECT_EQ(streams(), 0u);
}

// A source as a decoder fills it: the test hands out the tone's samples as it likes.
class HandedOutTone : public ClipSource {
public:
    explicit HandedOutTone(double seconds) : samples_(*tone(seconds)) {}

    void release(double seconds, bool complete)
    {
        std::lock_guard guard(mutex_);
        released_ = std::min(samples_.size(), released_ + std::size_t(seconds * ClipPlayer::sampleRate));
        complete_ = complete;
    }

    std::size_t read(std::int16_t* into, std::size_t wanted) override
    {
        std::lock_guard guard(mutex_);
        const std::size_t taken = std::min(wanted, released_ - read_);
        std::copy_n(samples_.data() + read_, taken, into);
        read_ += taken;
        return taken;
    }

    bool complete() const override
    {
        std::lock_guard guard(mutex_);
        return complete_;
    }

private:
    const ClipPlayer::Samples samples_;
    mutable std::mutex mutex_;
    std::size_t released_ = 0;
    std::size_t read_ = 0;
    bool complete_ = false;
};

TEST_F(ClipsOnPulse, AStreamedClipPlaysWhatItsSourceHandsOutWaitsInSilenceWhenItLagsAndEndsWhenComplete)
{
    auto player = makePlayer();
    MonitorRecording recording(pulse, dir, "speakers.monitor");
    ASSERT_TRUE(recording.running());
    auto source = std::make_shared<HandedOutTone>(1.5);
    source->release(0.5, false);
    std::atomic<int> playedOut{0};
    const auto id = player->playStream(source, ClipPlayer::sampleRate, [&] { ++playedOut; });
    ASSERT_NE(id, 0u);
    // The first half second plays out, then the stream waits for more in silence.
    std::this_thread::sleep_for(1200ms);
    EXPECT_TRUE(player->isPlaying(id));
    EXPECT_EQ(playedOut, 0);
    source->release(1.0, true);
    EXPECT_TRUE(waitUntil([&] { return !player->isPlaying(id); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return playedOut == 1; }, 2s));
    EXPECT_TRUE(waitUntil([&] { return streams() == 0; }, 2s));
    std::this_thread::sleep_for(200ms);
    const auto levels = MonitorRecording::levels(recording.stop(), 320);
    const double heard = double(std::count_if(levels.begin(), levels.end(), [](double l) { return l > -50; })) * 0.02;
    EXPECT_NEAR(heard, 1.5, 0.3);

    // One that never completes plays until it is stopped, and says nothing then.
    auto endless = std::make_shared<HandedOutTone>(1.0);
    const auto stopped = player->playStream(endless, ClipPlayer::sampleRate, [&] { ++playedOut; });
    EXPECT_TRUE(waitUntil([&] { return streams() == 1; }, 2s));
    player->stop(stopped);
    EXPECT_TRUE(waitUntil([&] { return streams() == 0; }, 2s));
    EXPECT_EQ(playedOut, 1);
    EXPECT_EQ(player->playStream(nullptr, ClipPlayer::sampleRate, {}), 0u);
}

TEST(ClipsWithoutServer, NothingWaitsForAServerThatIsMissingOrHangs)
{
    ASSERT_TRUE(isolated);
    TempDir dir("rz-clips-none");
    SilentServer silent(dir / "hung");
    for (const std::string& address : {"unix:" + (dir / "absent").string(), "unix:" + (dir / "hung").string()}) {
        SCOPED_TRACE(address);
        // Long enough that a call waiting for the connection would still be waiting below.
        PulseClipPlayer player({.server = address, .timeout = 1500ms, .retryAfterFailure = 100ms});
        const auto clip = tone(0.1);
        const auto first = player.play(clip, true, 1.0f);
        player.setVolume(first, 0.5f);
        const auto second = player.play(clip, false, 1.0f);
        player.stop(first);
        if (address.ends_with("hung")) {
            EXPECT_TRUE(player.isPlaying(second)) << "returned while the connection is still being tried";
        }
        EXPECT_TRUE(waitUntil([&] { return !player.isPlaying(second); }, 10s)) << "given up silently";
    }
}

} // namespace
} // namespace rz::test
