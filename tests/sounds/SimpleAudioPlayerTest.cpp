// The audio-file player on files a test declares: what it publishes through plays, toggles,
// stops, failures and the end of a file.
#include "sounds/FakeAudioFilePlayback.h"
#include "sounds/SimpleAudioPlayer.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace rz {
namespace {

using namespace std::chrono_literals;

const QUrl u = QUrl::fromLocalFile(QStringLiteral("/daten/u.wav"));
const QUrl v = QUrl::fromLocalFile(QStringLiteral("/daten/v.wav"));
const QUrl missing = QUrl::fromLocalFile(QStringLiteral("/daten/fehlt.wav"));

struct Player {
    Player()
    {
        files.add(u.toLocalFile(), 10);
        files.add(v.toLocalFile(), 20);
    }
    FakeAudioFiles files;
    SimpleAudioPlayer player{files.backend()};
};

struct Step {
    const char* name;
    std::function<void(Player&)> act;
    QUrl playing;       // what the player publishes afterwards
    QString sounding;   // what the back end plays afterwards
    QStringList started;
};

const Step steps[] = {
    {"toggle twice plays and stops", [](Player& p) { p.player.toggle(u); p.player.toggle(u); }, {}, {}, {u.toLocalFile()}},
    {"toggle of another ends the first",
     [](Player& p) { p.player.toggle(u); p.player.toggle(v); }, v, v.toLocalFile(), {u.toLocalFile(), v.toLocalFile()}},
    {"play while playing restarts", [](Player& p) { p.player.play(u); p.player.play(u); }, u, u.toLocalFile(),
     {u.toLocalFile(), u.toLocalFile()}},
    {"a missing file stops the other and stays idle", [](Player& p) { p.player.play(u); p.player.play(missing); }, {}, {},
     {u.toLocalFile()}},
    {"a file that does not start stays idle",
     [](Player& p) { p.player.play(u); p.files.setStartFails(true); p.player.play(v); }, {}, {}, {u.toLocalFile()}},
    {"no local file plays nothing", [](Player& p) { p.player.play(QUrl(QStringLiteral("https://example.org/a.wav"))); }, {},
     {}, {}},
    {"stop while idle changes nothing", [](Player& p) { p.player.stop(); }, {}, {}, {}},
};

TEST(SimpleAudioPlayer, PlaysTogglesAndStopsOneFileAtATime)
{
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Player p;
        step.act(p);
        EXPECT_EQ(p.player.playingUrl(), step.playing);
        EXPECT_EQ(p.files.playing(), step.sounding);
        EXPECT_EQ(p.files.started(), step.started);
        EXPECT_EQ(p.player.progress(), 0.0);
    }
}

TEST(SimpleAudioPlayer, ObserversSeeNoneBetweenTwoFiles)
{
    Player p;
    p.player.play(u);
    QList<QUrl> seen;
    QObject::connect(&p.player, &SimpleAudioPlayer::playingUrlChanged, [&] { seen.append(p.player.playingUrl()); });
    p.player.play(v);
    EXPECT_EQ(seen, (QList<QUrl>{QUrl(), v}));
    seen.clear();
    p.player.stop();
    p.player.stop();
    // A stop while idle publishes none again.
    EXPECT_EQ(seen, (QList<QUrl>{QUrl(), QUrl()}));
}

TEST(SimpleAudioPlayer, ProgressClimbsWithThePositionAndStaysZeroWithoutALength)
{
    Player p;
    p.files.add(QStringLiteral("/daten/ohne-laenge.wav"), 0);
    p.player.play(u);
    p.files.setPosition(2.5);
    EXPECT_TRUE(test::processEventsUntil([&] { return p.player.progress() == 0.25; }, 2s));
    p.files.setPosition(10);
    EXPECT_TRUE(test::processEventsUntil([&] { return p.player.progress() == 1.0; }, 2s));

    p.player.play(QUrl::fromLocalFile(QStringLiteral("/daten/ohne-laenge.wav")));
    p.files.setPosition(3);
    QSignalSpy progress(&p.player, &SimpleAudioPlayer::progressChanged);
    test::processEventsUntil([] { return false; }, 3 * std::chrono::milliseconds(SimpleAudioPlayer::tickMilliseconds));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(p.player.progress(), 0.0);
}

TEST(SimpleAudioPlayer, TheEndOfAFileReturnsToIdleOnTheMainThreadAndAStaleEndStopsNothing)
{
    Player p;
    p.player.play(u);
    p.files.setPosition(5);
    ASSERT_TRUE(test::processEventsUntil([&] { return p.player.progress() > 0; }, 2s));
    p.files.finish();
    // Handed to the main thread: nothing changes inside the report.
    EXPECT_EQ(p.player.playingUrl(), u);
    EXPECT_TRUE(test::processEventsUntil([&] { return p.player.playingUrl().isEmpty(); }, 2s));
    EXPECT_EQ(p.player.progress(), 0.0);

    // The end of u, reported late (from its stream's thread) after v started, leaves v playing.
    p.player.play(u);
    std::function<void()> lateEnd = p.files.endReport();
    p.player.play(v);
    std::thread(lateEnd).join();
    test::processEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(p.player.playingUrl(), v);
    EXPECT_EQ(p.files.playing(), v.toLocalFile());
}

} // namespace
} // namespace rz
