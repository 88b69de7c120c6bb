// The ringtone player's logic in virtual time: renders are jobs the test runs when it likes,
// the test thread is the main thread of a virtual clock, and the clips go to the in-memory
// player.
#include "ThemeFolder.h"
#include "platform/audio/FakeClipPlayer.h"
#include "platform/engine/VirtualTime.h"
#include "sounds/RingtonePlayer.h"

#include <gtest/gtest.h>

#include <deque>

namespace rz {
namespace ringtone_player_test {

using namespace std::chrono_literals;
using Clip = FakeClipPlayer::Clip;

// Each tone renders to a short clip whose samples tell which tone it is.
std::int16_t markOf(Ringtone tone)
{
    // Adding 1 keeps 0 free for the theme sound: the tone with value 0 gets 100, the next one 200.
    return std::int16_t(100 * (int(tone) + 1));
}

// The tone a clip was rendered from (0 for the theme sound).
std::int16_t markOf(const Clip& clip)
{
    // The first sample is enough, because a rendered clip holds one constant value throughout.
    return clip.samples->front();
}

RingtonePlayer::WAVData fakeWAV(Ringtone tone)
{
    // The half step protects the mark when the conversion to 16 bits cuts off the fraction: 100.5
    // becomes 100, while a float slightly below 100 would become 99.
    return RingtoneSynth::makeWAV(RingtoneSynth::Buffer(50, (float(markOf(tone)) + 0.5f) / 32767.0f));
}

// Takes the player's surroundings apart so that a test controls each stage. A play() of an
// uncached tone puts a render into jobs; finishBackgroundWork() runs it and then lets the clock
// deliver the result on the main queue, where the clip starts. Until that call nothing sounds,
// which gives the tests room to stop, replace or destroy the player in between.
class RingtonePlayerLogic : public testing::Test {
protected:
    void SetUp() override
    {
        theme.addTone("phone-incoming-call.wav", 440, 0.2);
        player = std::make_unique<RingtonePlayer>(RingtonePlayer::Environment{
            .clips = clips,
            .render =
                [this](Ringtone tone) -> std::optional<RingtonePlayer::WAVData> {
                    // Counted when the job runs, not when it is queued, so a test can tell waiting
                    // renders from finished ones.
                    ++renders[tone];
                    if (unplayable)
                        return RingtonePlayer::WAVData{'n', 'o', 'p', 'e'};
                    return fakeWAV(tone);
                },
            .background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); },
            .mainQueue = mainQueue,
            .soundDataFolders = {theme.folder()},
        });
    }

    // A new player on a new clip player, as at the start of a test.
    void restart()
    {
        // The old player goes first, while its clip player and queue still exist. The jobs it left
        // are then dropped unrun, so they cannot reach the new round.
        player.reset();
        jobs.clear();
        renders.clear();
        clips = std::make_shared<FakeClipPlayer>();
        SetUp();
    }

    // Runs the background jobs waiting now, in the order given (oldest first by default), and
    // lets their results reach the main thread.
    void finishBackgroundWork(bool newestFirst = false)
    {
        // Checks the queue afresh each time, so a job queued by a running job is run as well.
        while (!jobs.empty()) {
            auto job = newestFirst ? std::move(jobs.back()) : std::move(jobs.front());
            // The job is moved out and its slot removed before it runs, so it may add to the queue
            // without disturbing its own storage.
            newestFirst ? jobs.pop_back() : jobs.pop_front();
            job();
        }
        // A finished render reaches the player through the main queue, so without this step its
        // clip would not start.
        time->runDue();
    }

    std::vector<Clip> sounding() const { return clips->sounding(); }

    std::shared_ptr<FakeClipPlayer> clips = std::make_shared<FakeClipPlayer>();
    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<SerialQueue> mainQueue = time->makeQueue("main");
    std::deque<std::function<void()>> jobs;
    std::map<Ringtone, int> renders;
    bool unplayable = false;
    test::ThemeFolder theme;
    // Declared last and so destroyed first, while the clips, the queue and the theme folder it was
    // given still exist.
    std::unique_ptr<RingtonePlayer> player;
};

TEST_F(RingtonePlayerLogic, AStopBeforeTheRenderEndsLeavesSilenceAndKeepsNothing)
{
    // After tone and volume, the third argument asks for a loop and the fourth for a crescendo.
    player->play(Ringtone::harp, 1.0f, true, false);
    ASSERT_EQ(jobs.size(), 1u);
    // Stopping does not withdraw the queued job. It still runs below, and its result has to be
    // discarded on arrival.
    player->stop();
    finishBackgroundWork();
    EXPECT_TRUE(clips->clips().empty());

    player->play(Ringtone::harp, 1.0f, true, false);
    ASSERT_EQ(jobs.size(), 1u) << "renders again";
    finishBackgroundWork();
    // The discarded result was not cached, so the second play had to render again.
    EXPECT_EQ(renders[Ringtone::harp], 2);
    ASSERT_EQ(sounding().size(), 1u);
    EXPECT_EQ(markOf(sounding()[0]), markOf(Ringtone::harp));
    EXPECT_TRUE(sounding()[0].loop);
}

TEST_F(RingtonePlayerLogic, OfTwoQuickPlaysOnlyTheSecondSoundsWhicheverRenderEndsFirst)
{
    for (bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "second render ends first" : "first render ends first");
        restart();
        player->play(Ringtone::harp, 1.0f, true, false);
        player->play(Ringtone::organ, 1.0f, true, false);
        // The second play leaves the first render in the queue, so either of them can finish
        // first.
        ASSERT_EQ(jobs.size(), 2u);
        finishBackgroundWork(newestFirst);
        // clips() also holds clips that were stopped, so a count of 1 shows the harp did not start
        // even briefly.
        ASSERT_EQ(clips->clips().size(), 1u);
        EXPECT_EQ(markOf(clips->clips()[0]), markOf(Ringtone::organ));

        // The first render was dropped, not kept.
        player->play(Ringtone::harp, 1.0f, false, false);
        EXPECT_EQ(jobs.size(), 1u);
        finishBackgroundWork();
        // The harp has taken the place of the organ, which no longer sounds.
        ASSERT_EQ(sounding().size(), 1u);
        EXPECT_EQ(markOf(sounding()[0]), markOf(Ringtone::harp));
    }
}

TEST_F(RingtonePlayerLogic, ARenderedToneIsKeptAndPlaysAtOnceAfterwards)
{
    player->play(Ringtone::dream, 0.6f, false, false);
    finishBackgroundWork();
    player->stop();
    player->play(Ringtone::dream, 0.6f, false, false);
    // Checked right after play(), with no background work in between: the cached tone needs no
    // job.
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(renders[Ringtone::dream], 1);
    ASSERT_EQ(sounding().size(), 1u);
    EXPECT_FALSE(sounding()[0].loop);
    EXPECT_FLOAT_EQ(sounding()[0].volume(), 0.6f);
}

TEST_F(RingtonePlayerLogic, PrepareRendersIntoTheCacheWithoutASound)
{
    player->prepare(Ringtone::kalimba);
    player->prepare(Ringtone::system);
    // The theme sound is fetched in a background job too, just like a rendered tone.
    EXPECT_EQ(jobs.size(), 2u);
    finishBackgroundWork();
    EXPECT_TRUE(clips->clips().empty());

    player->play(Ringtone::kalimba, 1.0f, true, false);
    // Sounds without finishBackgroundWork(), because the prepared data lets play() start the clip
    // directly.
    EXPECT_EQ(sounding().size(), 1u);
    player->play(Ringtone::system, 1.0f, true, false);
    EXPECT_TRUE(jobs.empty());
    ASSERT_EQ(sounding().size(), 1u);
    EXPECT_EQ(markOf(sounding()[0]), 0) << "the theme sound";

    // Prepared while a play waits for the same render: one render, kept though the play was stopped.
    player->play(Ringtone::celesta, 1.0f, true, false);
    // Joins the render already waiting instead of queuing another, and its wish to keep the result
    // survives the stop() that follows.
    player->prepare(Ringtone::celesta);
    player->stop();
    EXPECT_EQ(jobs.size(), 1u);
    finishBackgroundWork();
    player->play(Ringtone::celesta, 1.0f, true, false);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(renders[Ringtone::celesta], 1);
}

TEST_F(RingtonePlayerLogic, ACrescendoSwellsFromAQuarterToTheVolumeInTwentySteps)
{
    player->play(Ringtone::oldPhone, 0.8f, true, true);
    finishBackgroundWork();
    ASSERT_EQ(sounding().size(), 1u);
    // The id is kept because sounding() returns copies; looking the clip up again shows volumes
    // set later.
    const auto id = sounding()[0].id;
    EXPECT_TRUE(player->isSwelling());
    // A quarter of the volume asked for: 0.25 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(clips->clip(id)->volume(), 0.2f);
    time->advance(500ms);
    // One step adds 0.75 / 20 * 0.8 = 0.03.
    EXPECT_FLOAT_EQ(clips->clip(id)->volume(), 0.23f);
    time->advance(9000ms);
    // After 9.5 s there have been 19 steps, which with the starting volume make 20 entries.
    EXPECT_EQ(clips->clip(id)->volumes.size(), 20u);
    EXPECT_TRUE(player->isSwelling());
    time->advance(500ms);
    EXPECT_FALSE(player->isSwelling());
    // More time after the twentieth step must add no entry, so the list stays at 21.
    time->advance(5000ms);
    const std::vector<float> volumes = clips->clip(id)->volumes;
    ASSERT_EQ(volumes.size(), 21u);
    // Step 10, for example, gives (0.25 + 0.375) * 0.8 = 0.5.
    for (std::size_t step = 0; step < volumes.size(); ++step)
        EXPECT_NEAR(volumes[step], (0.25 + 0.75 * double(step) / 20) * 0.8, 1e-6) << "step " << step;
    EXPECT_FLOAT_EQ(volumes.back(), 0.8f);
}

TEST_F(RingtonePlayerLogic, AStopEndsTheCrescendo)
{
    player->play(Ringtone::oldPhone, 1.0f, true, true);
    finishBackgroundWork();
    time->advance(1000ms);
    player->stop();
    EXPECT_FALSE(player->isSwelling());
    time->advance(10s);
    // A stopped clip leaves sounding() but stays in clips(), so its history can still be read.
    const Clip clip = clips->clips().at(0);
    EXPECT_TRUE(clip.stopped);
    // The starting volume plus the steps at 500 and 1000 ms; the 10 s after the stop add nothing.
    EXPECT_EQ(clip.volumes.size(), 3u);
}

TEST_F(RingtonePlayerLogic, TheSystemToneRingsAtTheVolumeAtOnceWithoutACrescendo)
{
    // A crescendo is asked for on purpose; for this tone it has to be ignored.
    player->play(Ringtone::system, 0.8f, true, true);
    EXPECT_FALSE(player->isSwelling());
    finishBackgroundWork(); // the theme sound is read on first use
    ASSERT_EQ(sounding().size(), 1u);
    EXPECT_TRUE(sounding()[0].loop);
    EXPECT_FLOAT_EQ(sounding()[0].volume(), 0.8f);
    EXPECT_FALSE(player->isSwelling());
    time->advance(10s);
    // A single entry after 10 s means the volume was set once and not touched again.
    EXPECT_EQ(sounding()[0].volumes.size(), 1u);

    player->stop();
    EXPECT_TRUE(sounding().empty());
}

TEST_F(RingtonePlayerLogic, VolumesOutsideZeroToOneAreClamped)
{
    struct Case {
        float asked;
        float played;
    };
    // A rendered tone and the theme sound are both tried, so the limits are shown to hold for
    // either kind.
    for (Ringtone tone : {Ringtone::softBell, Ringtone::system})
        for (Case c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.5f, 0.5f}, Case{NAN, 0.0f}}) {
            // Each play replaces the one before, so one clip sounds every time; from the second
            // volume on the tone comes from the cache.
            player->play(tone, c.asked, false, false);
            finishBackgroundWork();
            ASSERT_EQ(sounding().size(), 1u);
            // NaN must end up as 0. A plain std::clamp would pass it through, since comparisons
            // with NaN are false.
            EXPECT_EQ(sounding()[0].volume(), c.played) << c.asked;
        }
}

TEST_F(RingtonePlayerLogic, DataThatCannotBePlayedGivesSilenceAndIsNotKept)
{
    unplayable = true;
    player->play(Ringtone::musicBox, 1.0f, true, false);
    finishBackgroundWork();
    EXPECT_TRUE(clips->clips().empty());
    player->play(Ringtone::musicBox, 1.0f, true, false);
    // A new job shows that the unusable data was not cached.
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(RingtonePlayerLogic, ThePlayerMayGoWhileARenderIsUnderWay)
{
    player->play(Ringtone::guitar, 1.0f, true, false);
    // The render is still queued and runs after the player is gone, so neither the job nor the
    // delivery of its result may touch the player.
    player.reset();
    finishBackgroundWork();
    EXPECT_TRUE(clips->clips().empty());
}

TEST_F(RingtonePlayerLogic, AGoingPlayerStopsItsRinging)
{
    // With a crescendo, so that a volume step is still pending when the player goes.
    player->play(Ringtone::guitar, 1.0f, true, true);
    finishBackgroundWork();
    player.reset();
    EXPECT_TRUE(sounding().empty());
    // Gives a leftover volume step the chance to fire; it must not reach the destroyed player.
    time->advance(10s);
}

TEST_F(RingtonePlayerLogic, StopWhenNothingPlaysChangesNothing)
{
    player->stop();
    player->stop();
    EXPECT_TRUE(clips->clips().empty());
    EXPECT_TRUE(jobs.empty());
}

} // namespace ringtone_player_test
} // namespace rz
