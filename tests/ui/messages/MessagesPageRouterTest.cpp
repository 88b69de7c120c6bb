// The messages page's router side on a real router sync talking to a router of our own:
// download, spinner, playing, heard; a failed download; a second press; deleting the playing
// message; voice and router playback stopping each other. Audio files play on FakeAudioFiles.
#include "router/RouterSyncFixture.h"
#include "sounds/FakeAudioFilePlayback.h"
#include "store/files/JsonFields.h"
#include "ui/messages/MessagesPage.h"

#include <gtest/gtest.h>

namespace rz {
namespace messages_page_router_test {

using test::RouterDocuments;
using test::TR064TestServer;
using Reply = TR064TestServer::Reply;

// Presses the page's buttons against a synced router with two new messages and checks the outcome
// in three places: the page's state, the file the fake player is playing, and the requests the
// router received. SetUp completes a first sync before the page exists, so each test starts with
// both messages listed and neither downloaded by the page. Downloads, file opening and router
// calls finish later, so tests wait with until() for what must happen and call settle() before
// checking that something did not.
const QString recordingPath = QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.000");

class MessagesPageRouter : public test::RouterSyncTest {
protected:
    void SetUp() override
    {
        // Set before the page is made, so that the page's player can take the fake as its default.
        SimpleAudioPlayer::setDefaultBackend(files.backend());
        serveMessages({{0, QStringLiteral("Büro")}},
                      {RouterDocuments::messageList({{3, QStringLiteral("030 1"), QString(), QStringLiteral("12.03.24 09:00"), true,
                                                      recordingPath},
                                                     {4, QStringLiteral("030 2"), QString(), QStringLiteral("12.03.24 10:00"), true,
                                                      recordingPath}})});
        router.onAction(tamPath, QStringLiteral("MarkMessage"), Reply::soap(QStringLiteral("MarkMessage"), tamService, {}));
        // Runs in the middle of a download, the moment when the spinner must show, and keeps the
        // loading list of that moment. failDownloads is read at each request, so a test can switch
        // it on after SetUp.
        router.onGet(QStringLiteral("/download.lua"), [this](const TR064TestServer::Request&) {
            loadingSeen = sync->loadingMessageIDList();
            ++downloads;
            return failDownloads ? Reply::withStatus(404) : Reply::document(RouterDocuments::wav());
        });
        // This class prepares answers for messages only, so the phone book and the call list are
        // switched off before the sync starts.
        preferences->setBool(QStringLiteral("fritzPhonebook"), false);
        preferences->setBool(QStringLiteral("fritzCallList"), false);
        start();
        attach();
        // If this fails, SetUp ends here and googletest skips the test body but still runs
        // TearDown, with page still null.
        ASSERT_TRUE(waitForSync());
        // The list is sorted by date, so row 0 is the message with router index 4 and row 1 the
        // one with index 3.
        ASSERT_EQ(sync->messages().size(), 2);
        // Newest first.
        ASSERT_EQ(sync->messages().at(0).number, QStringLiteral("030 2"));
        // The fake player must know each cache path before the page asks it to play that file.
        for (const BoxMessage& m : sync->messages())
            files.add(sync->cacheFile(m), 6);
        page = std::make_unique<MessagesPage>();
        page->setStore(&store());
        page->setFritz(sync.get());
    }
    // The page holds plain pointers to the store and the sync, so it goes first. The default
    // backend is shared by the whole program and is reset because files ends with this fixture.
    void TearDown() override
    {
        page.reset();
        SimpleAudioPlayer::setDefaultBackend({});
    }

    QString boxId(int row) const { return sync->messages().at(row).id(); }
    // Page, player and fake must agree: an id on the page alone does not count while the file is
    // not actually playing.
    bool playsBox(int row) const
    {
        return page->boxPlayingId() == boxId(row) && !page->player()->playingUrl().isEmpty()
            && files.playing() == sync->cacheFile(sync->messages().at(row));
    }
    QString addVoiceMessage()
    {
        std::optional<VoiceMessage> added =
            store().addVoiceMessage(QStringLiteral("030 9"), std::nullopt, TelephoneAudio::tone(440, 1, 0.3), false);
        // The fake finds recordings by local path, so the mailbox's URL is converted first.
        files.add(store().mailbox()->url(*added)->toLocalFile(), 4);
        return JsonFields::uuidText(added->id);
    }

    FakeAudioFiles files;
    std::unique_ptr<MessagesPage> page;
    QStringList loadingSeen;
    int downloads = 0;
    bool failDownloads = false;
};

TEST_F(MessagesPageRouter, ADownloadShowsItsSpinnerThenPlaysAndMarksTheMessageHeard)
{
    page->playBox(boxId(0));
    ASSERT_TRUE(until([&] { return playsBox(0); }));
    // Taken during the request: just this message was loading. The next check shows that the entry
    // is gone afterwards.
    EXPECT_EQ(loadingSeen, QStringList{boxId(0)});
    EXPECT_TRUE(sync->loadingMessageIDs().isEmpty());
    ASSERT_TRUE(until([&] { return calls(QStringLiteral("MarkMessage")).size() == 1; }));
    // Row 0 is the newer message, which has index 4 on the router.
    EXPECT_EQ(calls(QStringLiteral("MarkMessage")).first().argument(QStringLiteral("NewMessageIndex")), QStringLiteral("4"));

    // Cached now: the second time plays without a download.
    page->playBox(boxId(0));
    // This press only stops the message, as it was still playing; the next one starts it from the
    // cache.
    EXPECT_FALSE(playsBox(0));
    page->playBox(boxId(0));
    ASSERT_TRUE(until([&] { return playsBox(0); }));
    EXPECT_EQ(downloads, 1);
}

TEST_F(MessagesPageRouter, ASecondPressStopsWithoutADownloadOrAHeardMark)
{
    page->playBox(boxId(1));
    ASSERT_TRUE(until([&] { return playsBox(1); }));
    // The heard mark is sent separately from playback. Without waiting for it, it could arrive
    // after the count below and look like a request caused by the second press.
    ASSERT_TRUE(until([&] { return calls(QStringLiteral("MarkMessage")).size() == 1; }));
    int requests = int(router.requests().size());
    page->playBox(boxId(1));
    EXPECT_TRUE(page->player()->playingUrl().isEmpty());
    EXPECT_EQ(page->boxPlayingId(), QString());
    settle();
    EXPECT_EQ(int(router.requests().size()), requests);
}

TEST_F(MessagesPageRouter, ASecondPressWhileTheFileStillOpensCancelsIt)
{
    page->playBox(boxId(0));
    ASSERT_TRUE(until([&] { return playsBox(0); }));
    // Playing and stopping once puts the file in the cache, so that the next press needs no
    // download.
    page->playBox(boxId(0));
    ASSERT_FALSE(playsBox(0));

    // Cached now: the file is handed to the player at once and opens on its worker.
    page->playBox(boxId(0));
    // Makes sure the following press meets a file still being opened; once it played, this would
    // be the same case as an ordinary stop.
    ASSERT_TRUE(page->player()->opening());
    page->playBox(boxId(0));
    settle();
    EXPECT_TRUE(page->player()->playingUrl().isEmpty());
    EXPECT_EQ(page->boxPlayingId(), QString());
    // The page's state alone would not show a file that started after the cancel, so the fake is
    // asked too.
    EXPECT_EQ(files.playing(), QString());
}

TEST_F(MessagesPageRouter, AFailedDownloadOnlyShowsTheAlertAndWhatPlayedGoesOn)
{
    QString voice = addVoiceMessage();
    page->play(voice);
    ASSERT_TRUE(until([&] { return page->isPlaying(voice); }));
    failDownloads = true;
    page->playBox(boxId(0));
    ASSERT_TRUE(until([&] { return !page->boxError().isEmpty(); }));
    // A press on a router message must not stop other playback until its file has arrived.
    EXPECT_TRUE(page->isPlaying(voice));
    EXPECT_EQ(page->boxPlayingId(), QString());
    EXPECT_TRUE(sync->messages().at(0).isNew);
    // Gives a wrongly sent heard mark time to reach the router before its absence is checked.
    settle();
    EXPECT_TRUE(calls(QStringLiteral("MarkMessage")).isEmpty());
    page->clearBoxError();
    EXPECT_EQ(page->boxError(), QString());
}

TEST_F(MessagesPageRouter, AMessageThatCannotBePlayedStaysNew)
{
    files.setStartFails(true);
    page->playBox(boxId(0));
    // Both conditions are needed: opening() is also false before the download has finished.
    ASSERT_TRUE(until([&] { return downloads == 1 && !page->player()->opening(); }));
    settle();
    EXPECT_TRUE(page->player()->playingUrl().isEmpty());
    EXPECT_TRUE(calls(QStringLiteral("MarkMessage")).isEmpty());
    // The download worked, but a message counts as heard only once playback has started.
    EXPECT_TRUE(sync->messages().at(0).isNew);
}

TEST_F(MessagesPageRouter, VoiceAndRouterPlaybackStopEachOther)
{
    QString voice = addVoiceMessage();
    page->playBox(boxId(0));
    ASSERT_TRUE(until([&] { return playsBox(0); }));
    page->play(voice);
    // Checked without waiting: the router message is given up in play() itself, even before the
    // voice message is heard.
    EXPECT_EQ(page->boxPlayingId(), QString());
    EXPECT_TRUE(until([&] { return page->isPlaying(voice); }));
    page->playBox(boxId(0));
    ASSERT_TRUE(until([&] { return playsBox(0); }));
    EXPECT_FALSE(page->isPlaying(voice));
}

TEST_F(MessagesPageRouter, DeletingThePlayingMessageStopsItBeforeTheRouterIsAsked)
{
    bool playingWhenAsked = true;
    router.onAction(tamPath, QStringLiteral("DeleteMessage"), [&](const TR064TestServer::Request&) {
        // Records whether anything was playing at the moment the router received the request,
        // which shows the order of stopping and deleting.
        playingWhenAsked = !files.playing().isEmpty();
        return Reply::soap(QStringLiteral("DeleteMessage"), tamService, {});
    });
    page->playBox(boxId(1));
    ASSERT_TRUE(until([&] { return playsBox(1); }));

    // Another message deleted: playback goes on; cancelling deletes nothing.
    page->askDeleteBox(boxId(0));
    page->cancelDeleteBox();
    EXPECT_EQ(page->confirmDeleteId(), QString());
    page->askDeleteBox(boxId(0));
    // Asking only remembers the id; the request goes out with confirmDeleteBox().
    EXPECT_EQ(page->confirmDeleteId(), boxId(0));
    page->confirmDeleteBox();
    EXPECT_EQ(page->confirmDeleteId(), QString());
    ASSERT_TRUE(until([&] { return calls(QStringLiteral("DeleteMessage")).size() == 1; }));
    EXPECT_TRUE(playingWhenAsked);
    EXPECT_TRUE(playsBox(1));

    QString playing = boxId(1);
    page->askDeleteBox(playing);
    page->confirmDeleteBox();
    // Checked at once after confirming, because the stop belongs to that call and does not wait
    // for the router's answer.
    EXPECT_TRUE(page->player()->playingUrl().isEmpty());
    EXPECT_EQ(page->boxPlayingId(), QString());
    ASSERT_TRUE(until([&] { return calls(QStringLiteral("DeleteMessage")).size() == 2; }));
    EXPECT_FALSE(playingWhenAsked);
}

TEST_F(MessagesPageRouter, TheRouterListIsSearchedByTitleNumberAndContactName)
{
    Contact erika;
    erika.firstName = QStringLiteral("Erika");
    erika.lastName = QStringLiteral("Muster");
    erika.phone = QStringLiteral("030 2");
    store().setContacts({erika});
    // The router gave no name for this message, so the title comes from the contact with the same
    // number, "030 2".
    EXPECT_EQ(page->boxTitle(boxId(0)), QStringLiteral("Erika Muster"));
    page->setSearch(QStringLiteral("erika"));
    ASSERT_EQ(page->boxMessages()->count(), 1);
    EXPECT_EQ(page->boxMessages()->idAt(0), boxId(0));
    page->setSearch(QStringLiteral("030 1"));
    ASSERT_EQ(page->boxMessages()->count(), 1);
    // idAt() counts within the filtered list: its place 0 is now the message at row 1 of the
    // sync's list.
    EXPECT_EQ(page->boxMessages()->idAt(0), boxId(1));
    page->setSearch(QString());
    EXPECT_EQ(page->boxMessages()->count(), 2);
}

} // namespace messages_page_router_test
} // namespace rz
