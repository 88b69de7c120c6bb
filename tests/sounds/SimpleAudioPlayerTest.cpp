// The audio-file player on files a test declares: what it publishes through plays, toggles,
// stops, failures and the end of a file; files opened on a worker whose results a later
// play or stop voids, and a player destroyed while a file opens.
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

// Opens run when the test lets the worker go (`openFiles`); their results then reach the
// player on the main thread.
struct Player {
    Player()
    {
        files.add(u.toLocalFile(), 10);
        files.add(v.toLocalFile(), 20);
    }
    void openFiles()
    {
        std::vector<std::function<void()>> now;
        now.swap(jobs);
        for (auto& job : now)
            job();
        QCoreApplication::processEvents();
    }
    // Asks, then lets the file open, as a user's click takes effect.
    void play(const QUrl& url)
    {
        player->play(url);
        openFiles();
    }
    void toggle(const QUrl& url)
    {
        player->toggle(url);
        openFiles();
    }

    FakeAudioFiles files;
    std::vector<std::function<void()>> jobs;
    std::unique_ptr<SimpleAudioPlayer> player =
        std::make_unique<SimpleAudioPlayer>(files.backend(), [this](std::function<void()> job) { jobs.push_back(std::move(job)); });
};

struct Step {
    const char* name;
    std::function<void(Player&)> act;
    QUrl playing;       // what the player publishes afterwards
    QString sounding;   // what the back end plays afterwards
    QStringList started;
};

const Step steps[] = {
    {"toggle twice plays and stops", [](Player& p) { p.toggle(u); p.toggle(u); }, {}, {}, {u.toLocalFile()}},
    {"toggle of another ends the first", [](Player& p) { p.toggle(u); p.toggle(v); }, v, v.toLocalFile(),
     {u.toLocalFile(), v.toLocalFile()}},
    {"play while playing restarts", [](Player& p) { p.play(u); p.play(u); }, u, u.toLocalFile(),
     {u.toLocalFile(), u.toLocalFile()}},
    {"a missing file stops the other and stays idle", [](Player& p) { p.play(u); p.play(missing); }, {}, {},
     {u.toLocalFile()}},
    {"a file that does not start stays idle", [](Player& p) { p.play(u); p.files.setStartFails(true); p.play(v); }, {}, {},
     {u.toLocalFile()}},
    {"no local file plays nothing", [](Player& p) { p.play(QUrl(QStringLiteral("https://example.org/a.wav"))); }, {}, {}, {}},
    {"stop while idle changes nothing", [](Player& p) { p.player->stop(); }, {}, {}, {}},
    // While a file still opens:
    {"a second toggle cancels the open", [](Player& p) { p.player->toggle(u); p.toggle(u); }, {}, {}, {}},
    {"a newer play voids the older open", [](Player& p) { p.player->play(u); p.play(v); }, v, v.toLocalFile(),
     {v.toLocalFile()}},
    {"a stop voids the open", [](Player& p) { p.player->play(u); p.player->stop(); p.openFiles(); }, {}, {}, {}},
    {"a failed newer open leaves it idle", [](Player& p) { p.player->play(u); p.play(missing); }, {}, {}, {}},
};

TEST(SimpleAudioPlayer, PlaysTogglesAndStopsOneFileAtATime)
{
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Player p;
        step.act(p);
        EXPECT_EQ(p.player->playingUrl(), step.playing);
        EXPECT_FALSE(p.player->opening());
        EXPECT_EQ(p.files.playing(), step.sounding);
        EXPECT_EQ(p.files.started(), step.started);
        EXPECT_EQ(p.player->progress(), 0.0);
    }
}

TEST(SimpleAudioPlayer, PlayReturnsBeforeTheFileOpensAndPublishesItOnceItPlays)
{
    Player p;
    QList<QUrl> seen;
    QObject::connect(p.player.get(), &SimpleAudioPlayer::playingUrlChanged, [&] { seen.append(p.player->playingUrl()); });
    p.player->play(u);
    EXPECT_TRUE(p.player->opening());
    EXPECT_EQ(p.player->playingUrl(), QUrl());
    EXPECT_EQ(p.files.started(), QStringList());
    p.openFiles();
    EXPECT_FALSE(p.player->opening());
    EXPECT_EQ(p.player->playingUrl(), u);
    EXPECT_EQ(seen, (QList<QUrl>{QUrl(), u}));
}

TEST(SimpleAudioPlayer, ObserversSeeNoneBetweenTwoFiles)
{
    Player p;
    p.play(u);
    QList<QUrl> seen;
    QObject::connect(p.player.get(), &SimpleAudioPlayer::playingUrlChanged, [&] { seen.append(p.player->playingUrl()); });
    p.play(v);
    EXPECT_EQ(seen, (QList<QUrl>{QUrl(), v}));
    seen.clear();
    p.player->stop();
    p.player->stop();
    // A stop while idle publishes none again.
    EXPECT_EQ(seen, (QList<QUrl>{QUrl(), QUrl()}));
}

TEST(SimpleAudioPlayer, APlayerDestroyedWhileAFileOpensStartsNothing)
{
    Player p;
    p.player->play(u);
    p.player.reset();
    p.openFiles();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.files.started(), QStringList());
    EXPECT_EQ(p.files.playing(), QString());

    // The same on real worker threads, the player gone while they open or report.
    for (int i = 0; i < 20; ++i) {
        auto player = std::make_unique<SimpleAudioPlayer>(p.files.backend());
        player->play(i % 2 ? u : v);
        if (i % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50 * i));
        player.reset();
        QCoreApplication::processEvents();
    }
    test::processEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(p.files.playing(), QString());
}

TEST(SimpleAudioPlayer, OnTheWorkerThreadsAFilePlaysOnceOpened)
{
    FakeAudioFiles files;
    files.add(u.toLocalFile(), 10);
    SimpleAudioPlayer player(files.backend());
    player.play(u);
    EXPECT_TRUE(test::processEventsUntil([&] { return player.playingUrl() == u; }, 5s));
    EXPECT_EQ(files.playing(), u.toLocalFile());
    player.play(missing);
    EXPECT_TRUE(test::processEventsUntil([&] { return !player.opening(); }, 5s));
    EXPECT_EQ(player.playingUrl(), QUrl());
    EXPECT_EQ(files.playing(), QString());
}

TEST(SimpleAudioPlayer, ProgressClimbsWithThePositionAndStaysZeroWithoutALength)
{
    Player p;
    p.files.add(QStringLiteral("/daten/ohne-laenge.wav"), 0);
    p.play(u);
    p.files.setPosition(2.5);
    EXPECT_TRUE(test::processEventsUntil([&] { return p.player->progress() == 0.25; }, 2s));
    p.files.setPosition(10);
    EXPECT_TRUE(test::processEventsUntil([&] { return p.player->progress() == 1.0; }, 2s));

    p.play(QUrl::fromLocalFile(QStringLiteral("/daten/ohne-laenge.wav")));
    p.files.setPosition(3);
    QSignalSpy progress(p.player.get(), &SimpleAudioPlayer::progressChanged);
    test::processEventsUntil([] { return false; }, 3 * std::chrono::milliseconds(SimpleAudioPlayer::tickMilliseconds));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(p.player->progress(), 0.0);
}

TEST(SimpleAudioPlayer, TheEndOfAFileReturnsToIdleOnTheMainThreadAndAStaleEndStopsNothing)
{
    Player p;
    p.play(u);
    p.files.setPosition(5);
    ASSERT_TRUE(test::processEventsUntil([&] { return p.player->progress() > 0; }, 2s));
    p.files.finish();
    // Handed to the main thread: nothing changes inside the report.
    EXPECT_EQ(p.player->playingUrl(), u);
    EXPECT_TRUE(test::processEventsUntil([&] { return p.player->playingUrl().isEmpty(); }, 2s));
    EXPECT_EQ(p.player->progress(), 0.0);

    // The end of u, reported late (from its stream's thread) after v started, leaves v playing.
    p.play(u);
    std::function<void()> lateEnd = p.files.endReport();
    p.play(v);
    std::thread(lateEnd).join();
    test::processEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(p.player->playingUrl(), v);
    EXPECT_EQ(p.files.playing(), v.toLocalFile());
}

} // namespace
} // namespace rz
