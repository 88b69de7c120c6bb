// Ringtones through a private PulseAudio whose speaker is a null sink: what the player plays
// is recorded from the sink's monitor with parec and judged by its level over time.
#include "ThemeFolder.h"
#include "platform/audio/PulseClipPlayer.h"
#include "sounds/RingtonePlayer.h"
#include "support/MonitorRecording.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rz::test {
namespace {

using namespace std::chrono_literals;

const bool isolated = PulseAudioServer::isolateThisProcess();

constexpr double recordRate = MonitorRecording::rate;
// 20 ms windows; a window above this level sounds.
constexpr std::size_t window = 320;
constexpr double soundingLevel = -50;

// parec on the speaker's monitor; the level of every window, in dBFS.
class Recording {
public:
    Recording(const PulseAudioServer& pulse, const TempDir& dir)
        : recording_(pulse, dir, "speakers.monitor")
    {
    }
    bool running() const { return recording_.running(); }
    std::vector<double> stop() { return MonitorRecording::levels(recording_.stop(), window); }

private:
    MonitorRecording recording_;
};

constexpr double secondsPerWindow = double(window) / recordRate;

// The stretches (start, end in seconds) in which the recording sounds; quieter gaps shorter
// than `bridge` do not split a stretch.
std::vector<std::pair<double, double>> soundingStretches(const std::vector<double>& levels, double bridge = 0.1)
{
    std::vector<std::pair<double, double>> stretches;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < soundingLevel)
            continue;
        const double start = double(i) * secondsPerWindow, end = start + secondsPerWindow;
        if (!stretches.empty() && start - stretches.back().second <= bridge)
            stretches.back().second = end;
        else
            stretches.emplace_back(start, end);
    }
    return stretches;
}

bool soundsBetween(const std::vector<double>& levels, double from, double to)
{
    for (std::size_t i = std::size_t(std::max(0.0, from / secondsPerWindow)); i < levels.size(); ++i) {
        if (double(i) * secondsPerWindow >= to)
            break;
        if (levels[i] >= soundingLevel)
            return true;
    }
    return false;
}

// The median level (dBFS) of the windows from `from` to `to` seconds: a window the loaded
// machine dropped does not move it.
double levelBetween(const std::vector<double>& levels, double from, double to)
{
    std::vector<double> inside;
    for (std::size_t i = std::size_t(from / secondsPerWindow); i < levels.size() && double(i) * secondsPerWindow < to; ++i)
        inside.push_back(levels[i]);
    if (inside.empty())
        return -120;
    std::nth_element(inside.begin(), inside.begin() + std::ptrdiff_t(inside.size() / 2), inside.end());
    return inside[inside.size() / 2];
}

std::string describe(const std::vector<std::pair<double, double>>& stretches)
{
    std::string text;
    for (auto [start, end] : stretches)
        text += "[" + std::to_string(start) + " – " + std::to_string(end) + "] ";
    return text.empty() ? "silence" : text;
}

// The main thread's events run for `span` of real time: renders come back, the crescendo ticks.
void runFor(std::chrono::milliseconds span)
{
    processEventsUntil([] { return false; }, span);
}

class RingtonesOnPulse : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        ASSERT_TRUE(pulse.running()) << pulse.log();
        pulse.setDefaultSink("speakers");
    }

    std::unique_ptr<RingtonePlayer> makePlayer(QStringList dataFolders = SystemSound::standardDataFolders())
    {
        return std::make_unique<RingtonePlayer>(
            RingtonePlayer::Environment{.clips = clips, .soundDataFolders = std::move(dataFolders)});
    }

    // No stream is left on the speaker.
    bool speakerIdle() const
    {
        return QString::fromStdString(pulse.pactl({"list", "short", "sink-inputs"}).output).trimmed().isEmpty();
    }

    PulseAudioServer pulse{{"module-null-sink sink_name=speakers sink_properties=device.description=Lautsprecher"}};
    TempDir dir{"rz-ringtones"};
    std::shared_ptr<PulseClipPlayer> clips = std::make_shared<PulseClipPlayer>(
        PulseClipPlayer::Options{.server = pulse.address(), .timeout = 2000ms, .retryAfterFailure = 200ms});
};

TEST_F(RingtonesOnPulse, ALoopedRingtoneRingsPastItsLengthUntilStopped)
{
    auto player = makePlayer();
    Recording recording(pulse, dir);
    ASSERT_TRUE(recording.running());
    // warmRing: two bursts (0–0.95 s, 1.25–2.2 s) in 5 s; looped, they come again at 5 s.
    player->play(Ringtone::warmRing, 1.0f, true, false);
    runFor(6500ms);
    player->stop();
    runFor(1200ms);
    const auto levels = recording.stop();
    const auto heard = soundingStretches(levels);
    ASSERT_FALSE(heard.empty());
    const double onset = heard.front().first;
    EXPECT_TRUE(soundsBetween(levels, onset + 5.05, onset + 5.9)) << describe(heard);
    const double recorded = double(levels.size()) * secondsPerWindow;
    EXPECT_LT(heard.back().second, recorded - 0.8) << "still heard after stop(): " << describe(heard);
    EXPECT_TRUE(waitUntil([&] { return speakerIdle(); }, 2s));
}

TEST_F(RingtonesOnPulse, AOneShotRingtoneEndsByItself)
{
    auto player = makePlayer();
    Recording recording(pulse, dir);
    ASSERT_TRUE(recording.running());
    player->play(Ringtone::warmRing, 1.0f, false, false);
    runFor(2500ms);
    EXPECT_FALSE(speakerIdle());
    // Its stream goes once the server has played it out.
    EXPECT_TRUE(processEventsUntil([&] { return speakerIdle(); }, 8s));
    runFor(1500ms);
    const auto levels = recording.stop();
    const auto heard = soundingStretches(levels);
    ASSERT_FALSE(heard.empty());
    const double onset = heard.front().first;
    EXPECT_TRUE(soundsBetween(levels, onset + 1.3, onset + 2.1)) << describe(heard);
    EXPECT_FALSE(soundsBetween(levels, onset + 2.4, 1e9)) << describe(heard);
    EXPECT_GT(double(levels.size()) * secondsPerWindow, onset + 5.5) << "recorded past where a loop would ring";
}

TEST_F(RingtonesOnPulse, VolumeAboveOnePlaysAsOneAndHalfIsSixDecibelsLess)
{
    auto player = makePlayer();
    player->prepare(Ringtone::warmRing);
    runFor(300ms);
    Recording recording(pulse, dir);
    ASSERT_TRUE(recording.running());
    // Three first bursts (0.95 s), each stopped in the pause after it, with silence between.
    for (float volume : {1.0f, 1.7f, 0.5f}) {
        player->play(Ringtone::warmRing, volume, true, false);
        runFor(1100ms);
        player->stop();
        runFor(500ms);
    }
    const auto levels = recording.stop();
    const auto heard = soundingStretches(levels, 0.3);
    ASSERT_EQ(heard.size(), 3u) << describe(heard);
    std::vector<double> level;
    for (auto [start, end] : heard)
        level.push_back(levelBetween(levels, start + 0.1, start + 0.8));
    // Unclamped, 1.7 would be 4.6 dB louder; a dropout on a loaded machine moves a level by
    // about half a decibel, so 1 dB keeps the two apart.
    EXPECT_NEAR(level[1], level[0], 1.0) << "1.7 against 1.0";
    EXPECT_NEAR(level[2] - level[0], -6.02, 1.0) << "0.5 against 1.0";
}

TEST_F(RingtonesOnPulse, TheSystemToneIsTheInstalledThemesRinging)
{
    auto player = makePlayer();
    Recording recording(pulse, dir);
    ASSERT_TRUE(recording.running());
    player->play(Ringtone::system, 1.0f, false, true);
    EXPECT_TRUE(processEventsUntil([&] { return !speakerIdle(); }, 5s));
    EXPECT_TRUE(processEventsUntil([&] { return speakerIdle(); }, 8s));
    runFor(500ms);
    const auto heard = soundingStretches(recording.stop(), 0.3);
    ASSERT_EQ(heard.size(), 1u) << describe(heard);
    // phone-incoming-call.oga lasts 1.46 s.
    EXPECT_NEAR(heard[0].second - heard[0].first, 1.46, 0.25) << describe(heard);
}

TEST_F(RingtonesOnPulse, WithoutTheThemeOrWithAFileThatIsNoAudioTheSystemToneIsSilent)
{
    ThemeFolder none, notAudio;
    notAudio.add("phone-incoming-call.oga", std::string(4096, 'x'));
    Recording recording(pulse, dir);
    ASSERT_TRUE(recording.running());
    for (const ThemeFolder* theme : {&none, &notAudio}) {
        auto player = makePlayer({theme->folder()});
        player->play(Ringtone::system, 1.0f, true, false);
        runFor(500ms);
        EXPECT_TRUE(speakerIdle());
    }
    EXPECT_TRUE(soundingStretches(recording.stop()).empty());
}

TEST(RingtonesWithoutServer, NothingWaitsForAServerThatIsMissingOrHangs)
{
    ASSERT_TRUE(isolated);
    TempDir dir("rz-ringtones-none");
    SilentServer silent(dir / "hung");
    for (const std::string& address : {"unix:" + (dir / "absent").string(), "unix:" + (dir / "hung").string()}) {
        SCOPED_TRACE(address);
        // Long enough that a call waiting for the connection would still wait below.
        auto clips = std::make_shared<PulseClipPlayer>(
            PulseClipPlayer::Options{.server = address, .timeout = 1500ms, .retryAfterFailure = 100ms});
        RingtonePlayer player({.clips = clips});
        const auto once = std::make_shared<const ClipPlayer::Samples>(2205, std::int16_t(1000));
        const auto id = clips->play(once, true, 1.0f);
        clips->setVolume(id, 0.5f);
        if (address.ends_with("hung")) {
            EXPECT_TRUE(clips->isPlaying(id)) << "the call returned while the connection is still being tried";
        }
        player.prepare(Ringtone::softPulse);
        player.play(Ringtone::system, 1.0f, true, false);
        player.play(Ringtone::softPulse, 1.0f, true, true);
        EXPECT_TRUE(processEventsUntil([&] { return !clips->isPlaying(id); }, 10s)) << "given up silently";
        runFor(300ms);
        player.stop();
        clips->stop(id);
        // Once the clip thread is idle, the player can go at once.
        EXPECT_TRUE(processEventsUntil([&] { return !clips->isPlaying(id + 1) && !clips->isPlaying(id + 2); }, 10s));
    }
}

} // namespace
} // namespace rz::test
