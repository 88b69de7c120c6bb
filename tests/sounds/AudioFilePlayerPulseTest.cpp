// The audio-file player on a private PulseAudio whose speaker is a null sink: a WAV tone at
// its own rate, decoded piece by piece, is heard on the sink's monitor for its length,
// progress climbs, the end of the file returns the player to idle, and a missing file stops
// the previous one.
#include "platform/audio/PulseClipPlayer.h"
#include "sounds/PulseAudioFilePlayback.h"
#include "sounds/SimpleAudioPlayer.h"
#include "support/MonitorRecording.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace rz::test {
namespace {

using namespace std::chrono_literals;

const bool isolated = PulseAudioServer::isolateThisProcess();

// 20 ms windows of the 16 kHz recording; a window above this level sounds.
constexpr std::size_t window = 320;
constexpr double soundingLevel = -50;
constexpr double secondsPerWindow = double(window) / MonitorRecording::rate;

// A mono 16-bit WAV file of a 1 kHz tone at `rate`.
void writeTone(const std::filesystem::path& file, int rate, double seconds)
{
    const std::uint32_t count = std::uint32_t(rate * seconds);
    auto le32 = [](std::ofstream& out, std::uint32_t v) { out.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    auto le16 = [](std::ofstream& out, std::uint16_t v) { out.put(char(v)).put(char(v >> 8)); };
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    le32(out, 36 + count * 2);
    out.write("WAVEfmt ", 8);
    le32(out, 16);
    le16(out, 1);
    le16(out, 1);
    le32(out, std::uint32_t(rate));
    le32(out, std::uint32_t(rate * 2));
    le16(out, 2);
    le16(out, 16);
    out.write("data", 4);
    le32(out, count * 2);
    for (std::uint32_t i = 0; i < count; ++i)
        le16(out, std::uint16_t(std::int16_t(12000 * std::sin(2 * M_PI * 1000 * i / rate))));
}

// The seconds of the recording that sound, counted window by window.
double soundingSeconds(const std::vector<double>& levels)
{
    double seconds = 0;
    for (double level : levels)
        seconds += level >= soundingLevel ? secondsPerWindow : 0;
    return seconds;
}

class AudioFilePlayerOnPulse : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        ASSERT_TRUE(pulse.running()) << pulse.log();
        pulse.setDefaultSink("speakers");
    }

    bool speakerIdle() const
    {
        return QString::fromStdString(pulse.pactl({"list", "short", "sink-inputs"}).output).trimmed().isEmpty();
    }

    PulseAudioServer pulse{{"module-null-sink sink_name=speakers sink_properties=device.description=Lautsprecher"}};
    TempDir dir{"rz-audio-player"};
    std::shared_ptr<PulseClipPlayer> clips = std::make_shared<PulseClipPlayer>(
        PulseClipPlayer::Options{.server = pulse.address(), .timeout = 2000ms, .retryAfterFailure = 200ms});
    SimpleAudioPlayer player{[this] { return std::make_unique<PulseAudioFilePlayback>(clips); }};
};

TEST_F(AudioFilePlayerOnPulse, AToneIsHeardForItsLengthWhileProgressClimbsAndItsEndReturnsToIdle)
{
    // 16 kHz: played at any other rate it would last twice or half as long. Five seconds:
    // longer than what is decoded ahead, so the pieces decoded while it plays must follow
    // on without a gap.
    writeTone(dir / "ton.wav", 16000, 5);
    QUrl url = QUrl::fromLocalFile(QString::fromStdString((dir / "ton.wav").string()));
    MonitorRecording recording(pulse, dir, "speakers.monitor");
    ASSERT_TRUE(recording.running());

    player.play(url);
    EXPECT_TRUE(processEventsUntil([&] { return player.playingUrl() == url; }, 5s));
    EXPECT_TRUE(processEventsUntil([&] { return player.progress() > 0.3; }, 5s)) << player.progress();
    EXPECT_TRUE(processEventsUntil([&] { return player.playingUrl().isEmpty(); }, 12s));
    EXPECT_EQ(player.progress(), 0.0);
    EXPECT_TRUE(processEventsUntil([&] { return speakerIdle(); }, 3s));
    processEventsUntil([] { return false; }, 300ms);
    double heard = soundingSeconds(MonitorRecording::levels(recording.stop(), window));
    EXPECT_NEAR(heard, 5, 0.3);
}

TEST_F(AudioFilePlayerOnPulse, AMissingOrBrokenFileLeavesItIdleAndStopsThePreviousOne)
{
    writeTone(dir / "lang.wav", 8000, 20);
    {
        std::ofstream broken(dir / "kaputt.wav", std::ios::binary);
        broken << "RIFF\x10\0\0\0WAVEfmt garbage";
    }
    std::ofstream(dir / "leer.wav").close();
    for (const char* name : {"fehlt.wav", "kaputt.wav", "leer.wav"}) {
        SCOPED_TRACE(name);
        player.play(QUrl::fromLocalFile(QString::fromStdString((dir / "lang.wav").string())));
        ASSERT_TRUE(processEventsUntil([&] { return !speakerIdle(); }, 5s));
        player.play(QUrl::fromLocalFile(QString::fromStdString((dir / name).string())));
        EXPECT_TRUE(processEventsUntil([&] { return !player.opening(); }, 5s));
        EXPECT_TRUE(player.playingUrl().isEmpty());
        EXPECT_TRUE(processEventsUntil([&] { return speakerIdle(); }, 3s));
    }
}

} // namespace
} // namespace rz::test
