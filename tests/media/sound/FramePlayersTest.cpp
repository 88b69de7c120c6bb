#include "media/audio/AudioSignals.h"
#include "media/audio/Spectrum.h"
#include "media/sound/AnnouncementPlayer.h"
#include "media/sound/LoopPlayer.h"
#include "media/sound/TelephoneAudio.h"
#include "media/sound/VoiceRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rz {
namespace frame_players_test {

using Samples = std::vector<std::int16_t>;

// The players hand out telephone audio: 20 ms frames at 8 kHz.
struct Frame : AudioFrame {
    Frame(std::size_t length, std::int16_t value) : AudioFrame{TelephoneAudio::sampleRate, Samples(length, value)} {}
    Frame(AudioFrame frame) : AudioFrame(std::move(frame)) {}
};

// A plan's greeting that shows where each sample came from (never 0, so that a sample lost
// to silence would show).
Samples greetingOf(std::size_t count)
{
    Samples s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = std::int16_t(1 + i % 1000);
    return s;
}

// What a player must hand out frame by frame: the expected samples cut into 160-sample frames,
// each segment (lead-in + greeting, beep) ending on a frame padded with silence.
struct Expected {
    std::vector<Frame> frames;
    void segment(const Samples& samples)
    {
        for (std::size_t at = 0; at < samples.size(); at += 160) {
            Frame f(160, 0);
            std::copy(samples.begin() + std::ptrdiff_t(at), samples.begin() + std::ptrdiff_t(std::min(at + 160, samples.size())), f.begin());
            frames.push_back(f);
        }
    }
};

TEST(FramePlayers, AnnouncementFramesAndTheGreetingEndReport)
{
    struct Case {
        const char* name;
        std::size_t samples;
        AnnouncementAction action;
        bool beep;
        int finishedAtFrame;  // the call of nextFrame() in which the end is reported
        int beepFrames;
        bool ringback;
    };
    // 4000 samples of lead-in before every greeting.
    const std::vector<Case> cases = {
        {"hang up", 8000, AnnouncementAction::hangUp, false, 75, 0, false},
        {"hang up, beep asked", 8000, AnnouncementAction::hangUp, true, 75, 0, false},
        {"record with beep", 8000, AnnouncementAction::record, true, 75, 23, false},
        {"record without beep", 8000, AnnouncementAction::record, false, 75, 0, false},
        {"ring through", 8000, AnnouncementAction::ringThrough, false, 75, 0, true},
        {"ring through, beep asked", 8000, AnnouncementAction::ringThrough, true, 75, 0, true},
        {"greeting ends inside a frame", 100, AnnouncementAction::record, true, 26, 23, false},
        {"no greeting at all", 0, AnnouncementAction::hangUp, false, 25, 0, false},
    };
    const Samples& beep = AnnouncementPlayer::beepTone();
    const Samples& ring = AnnouncementPlayer::ringback();
    ASSERT_EQ(beep.size(), 3600u);
    ASSERT_EQ(ring.size(), 40000u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnouncementPlan plan;
        plan.samples = greetingOf(c.samples);
        plan.action = c.action;
        plan.beep = c.beep;
        AnnouncementPlayer player(plan);
        int calls = 0;
        std::vector<int> reportedAt;
        player.setOnGreetingFinished([&] { reportedAt.push_back(calls); });

        Expected expected;
        Samples greeting(4000, 0);
        greeting.insert(greeting.end(), plan.samples.begin(), plan.samples.end());
        expected.segment(greeting);
        ASSERT_EQ(int(expected.frames.size()), c.finishedAtFrame);
        if (c.beepFrames > 0)
            expected.segment(beep);
        ASSERT_EQ(int(expected.frames.size()), c.finishedAtFrame + c.beepFrames);
        // Two whole ring-back cadences (250 frames each) or as much silence.
        Samples after = c.ringback ? ring : Samples(ring.size(), 0);
        after.insert(after.end(), after.begin(), after.end());
        expected.segment(after);

        for (std::size_t i = 0; i < expected.frames.size(); ++i) {
            ++calls;
            ASSERT_EQ(player.nextFrame(), expected.frames[i]) << "frame " << i + 1;
        }
        EXPECT_EQ(reportedAt, std::vector<int>{c.finishedAtFrame});
    }

    // The ring-back cadence: 50 frames of tone (faded at both ends), then 200 silent.
    int toneFrames = 0;
    for (std::size_t f = 0; f < 250; ++f) {
        bool sounding = std::any_of(ring.begin() + std::ptrdiff_t(f * 160), ring.begin() + std::ptrdiff_t(f * 160 + 160),
                                    [](std::int16_t s) { return s != 0; });
        toneFrames += sounding;
        EXPECT_EQ(sounding, f < 50) << f;
    }
    EXPECT_EQ(toneFrames, 50);
}

TEST(FramePlayers, StopSilencesThePlayerAndDropsTheReport)
{
    AnnouncementPlan plan;
    plan.samples = greetingOf(8000);
    plan.action = AnnouncementAction::ringThrough;
    AnnouncementPlayer player(plan);
    int reports = 0;
    player.setOnGreetingFinished([&] { ++reports; });
    for (int i = 0; i < 30; ++i)
        player.nextFrame();
    player.stop();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(player.nextFrame(), Frame(160, 0)) << i;
    EXPECT_EQ(reports, 0);
}

TEST(FramePlayers, TheGreetingEndIsReportedOutsideThePlayersLock)
{
    // The SIP client stops the player or replaces the callback from the report itself; under
    // the lock that would deadlock.
    AnnouncementPlan plan;
    plan.samples = greetingOf(160);
    plan.action = AnnouncementAction::ringThrough;
    auto player = std::make_shared<AnnouncementPlayer>(plan);
    std::atomic<int> reports = 0;
    player->setOnGreetingFinished([&, weak = std::weak_ptr<AnnouncementPlayer>(player)] {
        ++reports;
        if (auto p = weak.lock()) {
            p->setOnGreetingFinished([] {});
            p->stop();
        }
    });
    std::thread pace([&] {
        for (int i = 0; i < 27; ++i)
            player->nextFrame();
    });
    pace.join();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(player->nextFrame(), Frame(160, 0));
}

TEST(FramePlayers, LoopRepeatsSamplesAndPauseWithoutGap)
{
    Samples music = greetingOf(100);
    LoopPlayer loop(music, 1.0);
    Samples played;
    for (int i = 0; i < 102; ++i) {
        Frame f = loop.nextFrame();
        ASSERT_EQ(f.size(), 160u);
        played.insert(played.end(), f.begin(), f.end());
    }
    // Loop of 8100 samples: the 51st frame starts at 8000 and wraps after 100 samples.
    for (std::size_t i = 0; i < played.size(); ++i) {
        std::size_t at = i % 8100;
        ASSERT_EQ(played[i], at < 100 ? music[at] : 0) << i;
    }
    EXPECT_EQ(Samples(played.begin() + 8000, played.begin() + 8100), Samples(100, 0));
    EXPECT_EQ(Samples(played.begin() + 8100, played.begin() + 8160), Samples(music.begin(), music.begin() + 60));

    LoopPlayer shortLoop(greetingOf(3), 0);  // shorter than a frame
    Frame f = shortLoop.nextFrame();
    for (std::size_t i = 0; i < 160; ++i)
        ASSERT_EQ(f[i], std::int16_t(1 + i % 3));
    EXPECT_EQ(LoopPlayer({}, 0).nextFrame(), Frame(160, 0));
    LoopPlayer pauseOnly({}, 0.5);
    EXPECT_EQ(pauseOnly.nextFrame(), Frame(160, 0));
}

TEST(FramePlayers, RecorderTakesWidebandCallsDownWithoutAliasing)
{
    // A 6 kHz tone beside a 1 kHz one in a G.722 call: 8 kHz cannot carry it, and it must
    // not fold back into the message as a 2 kHz tone.
    const auto low = test::pcmTone(1000, 16000, 1.0, 0.25f);
    const auto high = test::pcmTone(6000, 16000, 1.0, 0.25f);
    VoiceRecorder recorder(5);
    for (std::size_t at = 0; at + 320 <= low.size(); at += 320) {
        AudioFrame frame{16000, Samples(320)};
        for (std::size_t i = 0; i < 320; ++i)
            frame[i] = std::int16_t(low[at + i] + high[at + i]);
        recorder.append(frame);
    }
    const Samples message = recorder.takeSamples();
    ASSERT_EQ(message.size(), 8000u);
    const test::Spectrum spectrum(std::span<const std::int16_t>(message), 8000, 32768);
    EXPECT_NEAR(spectrum.level(1000), test::decibels(0.25), 0.5);
    EXPECT_LE(spectrum.level(2000), spectrum.level(1000) - 60);
}

TEST(FramePlayers, RecorderKeepsWhatReachesItsLimitAndNothingBeyond)
{
    VoiceRecorder recorder(3);  // five seconds at least
    EXPECT_EQ(recorder.maxSamples(), 40000u);
    // A G.722 call's 16 kHz frame is halved.
    recorder.append(AudioFrame{16000, Samples(320, 1000)});
    EXPECT_EQ(recorder.takeSamples(), Samples(160, 1000));
    EXPECT_TRUE(recorder.takeSamples().empty());

    Samples sent;
    for (int i = 0; i < 300; ++i) {
        Frame f(160, std::int16_t(i));
        recorder.append(f);
        sent.insert(sent.end(), f.begin(), f.end());
    }
    Samples kept = recorder.takeSamples();
    ASSERT_EQ(kept.size(), 40000u);
    EXPECT_EQ(kept, Samples(sent.begin(), sent.begin() + 40000));

    VoiceRecorder twoMinutes(120);
    EXPECT_EQ(twoMinutes.maxSamples(), 960000u);
    for (int i = 0; i < 6100; ++i)  // 122 s
        twoMinutes.append(Frame(160, 5));
    EXPECT_EQ(twoMinutes.takeSamples().size(), 960000u);
}

} // namespace frame_players_test
} // namespace rz
