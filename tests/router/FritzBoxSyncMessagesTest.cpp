// The router's answering-machine messages: notices of new ones, recordings by the list's
// session id or a fresh one through the web interface, the private cache, marking heard,
// deleting, and the addresses and sizes refused.
#include "router/RouterSyncFixture.h"
#include "support/qt/FilesAndOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <filesystem>

namespace rz {
namespace fritz_box_sync_messages_test {

using test::RouterDocuments;
using test::TR064TestServer;
using Reply = TR064TestServer::Reply;
using Message = RouterDocuments::Message;

// The address already carries a query item, so a session id has to be joined to it with an
// ampersand.
const QString recordingPath = QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.000");

// A telephone WAV file whose format chunk says otherwise: the 16-bit field at `at` (20
// encoding, 22 channels, 34 bits) or the 32-bit one (24 rate) set to `value`.
QByteArray wavWith(qsizetype at, quint32 value)
{
    // Only the chosen header field changes, so a refusal in a test can be put down to that field.
    QByteArray bytes = RouterDocuments::wav(10);
    // The rate is the one field of four bytes. Writing four at offset 22 would also overwrite the
    // first half of the rate.
    const int width = at == 24 ? 4 : 2;
    // WAV numbers are stored lowest byte first: 48,000 is 0xBB80 and is written as 80 BB 00 00.
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

// Two impossible values in one header, 65,535 channels and a rate of 0 Hz, in a file whose
// structure is otherwise intact.
QByteArray absurdWAV()
{
    QByteArray bytes = wavWith(22, 65535);
    // Four zero bytes replace the rate at offsets 24 to 27, so the length and later offsets stay
    // as they were.
    return bytes.left(24) + QByteArray(4, 0) + bytes.mid(28);
}

// The tests set what the two servers answer, start the sync and then look at its state, at the
// requests that arrived and at the cache folder. "router" answers the service calls and direct
// downloads, "web" the web interface.
class FritzBoxSyncMessages : public test::RouterSyncTest {
protected:
    // A router whose only source is its answering machine "Büro" with these messages.
    void serveMachine(const QList<Message>& messages)
    {
        // May be called again during a test: the new list replaces the old one and is seen by the
        // next sync.
        serveMessages({{0, QStringLiteral("Büro")}}, {RouterDocuments::messageList(messages)});
    }

    // Phone book and call list are switched off before the start, so the first sync asks for
    // messages and nothing else gets into the error text or the request counts.
    void startWithMessagesOnly()
    {
        preferences->setBool(QStringLiteral("fritzPhonebook"), false);
        preferences->setBool(QStringLiteral("fritzCallList"), false);
        start();
        attach();
        // A failed ASSERT leaves this helper, not the calling test, which then goes on and fails
        // further down.
        ASSERT_TRUE(waitForSync());
        ASSERT_FALSE(sync->hasLastError()) << sync->lastErrorText().toStdString();
    }

    // The fresh-session route: the session id "frisch" and the web interface's answer.
    void serveFreshSession(const Reply& recording)
    {
        // The router answers with "sid=" in front of the id. The requests checked later carry
        // "sid=frisch" once, so the prefix must be taken off.
        router.onAction(configPath, QStringLiteral("X_AVM-DE_CreateUrlSID"),
                        Reply::soap(QStringLiteral("X_AVM-DE_CreateUrlSID"), deviceConfig,
                                    {{QStringLiteral("NewX_AVM-DE_UrlSID"), QStringLiteral("sid=frisch")}}));
        web.onGet(QStringLiteral("/cgi-bin/luacgi_notimeout"), recording);
    }

    // "done" tells a finished download from one still waiting, since file and failure are both
    // empty until a callback runs.
    struct Outcome {
        bool done = false;
        QString file;
        QString failure;
    };

    // Turns the two callbacks into one result by running the event loop until either of them has
    // been called.
    Outcome download(const BoxMessage& message)
    {
        Outcome outcome;
        sync->audioFile(
            message,
            [&](const QString& path) {
                outcome.file = path;
                outcome.done = true;
            },
            [&](const QString& text) {
                outcome.failure = text;
                outcome.done = true;
            });
        // EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(until([&] { return outcome.done; }));
        return outcome;
    }

    QStringList cachedFiles() const
    {
        // Hidden files are included so that a leftover temporary file would be noticed too. The
        // list comes sorted by name.
        return QDir(sync->cacheFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    static Message message(int index, const QString& number, const QString& date, bool isNew = true,
                           const QString& path = recordingPath)
    {
        return {index, number, QString(), date, isNew, path};
    }
};

TEST_F(FritzBoxSyncMessages, NewMessagesAreAnnouncedOnceAfterTheFirstLook)
{
    // The contact's number is written with the country code and the message's with a leading zero.
    // The notice shows the name only if both are recognised as the same number.
    Contact erika;
    erika.firstName = QStringLiteral("Erika");
    erika.lastName = QStringLiteral("Muster");
    erika.phone = QStringLiteral("+49 30 3333");
    store().setContacts({erika});

    serveMachine({message(0, QStringLiteral("030 1111"), QStringLiteral("12.03.24 09:00")),
                  message(1, QStringLiteral("030 2222"), QStringLiteral("13.03.24 09:00"))});
    startWithMessagesOnly();
    // The first sync takes stock: two messages are new and counted, but they may have been there
    // for days, so nothing is announced.
    EXPECT_TRUE(phone.notices.isEmpty());
    EXPECT_EQ(store().boxNewMessageCount(), 2);

    // Message 0 is now heard and message 2 has arrived, so the count stays at 2 while one notice
    // is due. A check based on the count alone would miss it.
    serveMachine({message(0, QStringLiteral("030 1111"), QStringLiteral("12.03.24 09:00"), false),
                  message(1, QStringLiteral("030 2222"), QStringLiteral("13.03.24 09:00")),
                  message(2, QStringLiteral("030 3333"), QStringLiteral("14.03.24 08:00"))});
    ASSERT_TRUE(syncNow());
    ASSERT_EQ(phone.notices.size(), 1);
    EXPECT_EQ(phone.notices[0], (test::FakeRouterPhone::Notice{QStringLiteral("Erika Muster"), QStringLiteral("030 3333"),
                                                                QStringLiteral("Büro")}));
    EXPECT_EQ(store().boxNewMessageCount(), 2);
    ASSERT_EQ(sync->messages().size(), 3);
    EXPECT_EQ(sync->messages()[0].index, 2);  // newest first

    // Nothing new: nothing said. The router reusing an index for a later message: a new one.
    ASSERT_TRUE(syncNow());
    EXPECT_EQ(phone.notices.size(), 1);
    // Index 0 comes back with 14 March instead of 12 March. Index and date together identify a
    // message, so this one is announced although "0-0" was seen before.
    serveMachine({message(1, QStringLiteral("030 2222"), QStringLiteral("13.03.24 09:00")),
                  message(2, QStringLiteral("030 3333"), QStringLiteral("14.03.24 08:00")),
                  message(0, QString(), QStringLiteral("14.03.24 09:30"))});
    ASSERT_TRUE(syncNow());
    ASSERT_EQ(phone.notices.size(), 2);
    // Without a number there is no contact to look up, and the title falls back to the text for
    // unknown callers.
    EXPECT_EQ(phone.notices[1].title, QStringLiteral("Unbekannt"));
}

TEST_F(FritzBoxSyncMessages, WithoutAMachineListedMachineZeroIsAsked)
{
    serveMessages({}, {RouterDocuments::messageList({message(4, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"))})});
    // Replaces the answer set up just before with one that has no list in it at all, which is
    // different from an empty list.
    router.onAction(tamPath, QStringLiteral("GetList"), Reply::soap(QStringLiteral("GetList"), tamService, {}));
    startWithMessagesOnly();
    const auto asked = calls(QStringLiteral("GetMessageList"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].argument(QStringLiteral("NewIndex")), QStringLiteral("0"));
    ASSERT_EQ(sync->messages().size(), 1);
    // This fallback name carries no number, unlike the "Anrufbeantworter 1" form given to listed
    // machines without a name.
    EXPECT_EQ(sync->messages()[0].tamName, QStringLiteral("Anrufbeantworter"));
}

// The direct route uses the session id that came with the message list, so no further service call
// is needed.
TEST_F(FritzBoxSyncMessages, DownloadsDirectlyWithTheListsSessionIdIntoAPrivateCache)
{
    // The session id is added with an ampersand if the address has a query and with a question
    // mark if it has none.
    const std::pair<QString, QByteArray> cases[] = {
        {recordingPath, "/download.lua?path=/data/tam/rec/rec.0.000&sid=tamsid"},
        {QStringLiteral("/tam/rec0.wav"), "/tam/rec0.wav?sid=tamsid"},
    };
    for (const auto& [path, target] : cases) {
        SCOPED_TRACE(path.toStdString());
        serveMachine({message(3, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"), true, path)});
        startWithMessagesOnly();
        const QByteArray recording = RouterDocuments::wav();
        QStringList loadingDuringDownload;
        bool rowLoading = false;
        // The handler runs while the download is still waiting for its answer, which is the moment
        // at which the message has to be shown as loading.
        router.onGet(QUrl(path).path(), [&](const TR064TestServer::Request&) {
            loadingDuringDownload = sync->loadingMessageIDList();
            // The role is looked up by the name that the user interface uses, so renaming it
            // breaks this test.
            rowLoading = sync->messagesModel()->index(0).data(sync->messagesModel()->roleNames().key("loading")).toBool();
            return Reply::document(recording);
        });
        // The sync has already made requests; from here on the single download request is counted.
        const int requestsBefore = int(router.requests().size());

        const Outcome outcome = download(sync->messages()[0]);
        ASSERT_EQ(outcome.failure, QString());
        EXPECT_EQ(loadingDuringDownload, QStringList{QStringLiteral("0-3")});
        EXPECT_TRUE(rowLoading);
        // The loading mark must be gone by the time the callback has run, or the row would stay
        // busy.
        EXPECT_TRUE(sync->loadingMessageIDs().isEmpty());
        ASSERT_EQ(router.requests().size(), requestsBefore + 1);
        EXPECT_EQ(router.requests().last().target, target);
        EXPECT_TRUE(calls(QStringLiteral("X_AVM-DE_CreateUrlSID")).isEmpty());

        // Machine 0, message 3 and the date in seconds: 09:00 on 12 March in central European time
        // is 08:00 UTC, or 1710230400.
        EXPECT_EQ(outcome.file.toStdString(), (sync->cacheFolder() + QStringLiteral("/tam0-3-1710230400.wav")).toStdString());
        EXPECT_EQ(test::readFile(outcome.file), recording);
        using std::filesystem::perms;
        // Recordings are private: the file can be read and written by its owner alone, and the
        // folder is closed to others as well.
        EXPECT_EQ(std::filesystem::status(outcome.file.toStdString()).permissions(), perms::owner_read | perms::owner_write);
        EXPECT_EQ(std::filesystem::status(sync->cacheFolder().toStdString()).permissions(), perms::owner_all);
        // Both cases give the same cache name. Without the removal the second would be answered
        // from the cache and send no request.
        QFile::remove(outcome.file);
    }
}

// The router may answer with status 200 and still send no recording, so the content decides
// whether the second route is needed.
TEST_F(FritzBoxSyncMessages, AnythingButAudioOnTheDirectPathTakesTheFreshSessionRoute)
{
    // The page is padded with 200 blanks to be longer than a WAV header, so its length alone
    // cannot give it away. The other two begin like real recordings and fail on missing or
    // impossible contents.
    const std::pair<const char*, QByteArray> answers[] = {
        {"a web page", "<html><body>Anmeldung erforderlich</body></html>" + QByteArray(200, ' ')},
        {"a bare header", RouterDocuments::wav(0)},
        {"a header no recording can have", absurdWAV()},
    };
    // Confirms that this document is a header without a single byte of sound; the second case
    // depends on it.
    ASSERT_EQ(RouterDocuments::wav(0).size(), 44);
    for (const auto& [what, answer] : answers) {
        SCOPED_TRACE(what);
        serveMachine({message(3, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"))});
        startWithMessagesOnly();
        router.onGet(QStringLiteral("/download.lua"), Reply::document(answer));
        const QByteArray recording = RouterDocuments::wav();
        serveFreshSession(Reply::document(recording));
        // The servers keep their request logs over the whole loop, so the counts are compared with
        // those before the download.
        const qsizetype sessionsBefore = calls(QStringLiteral("X_AVM-DE_CreateUrlSID")).size();
        const qsizetype fetchesBefore = gets(web, QStringLiteral("/cgi-bin/luacgi_notimeout")).size();

        const Outcome outcome = download(sync->messages()[0]);
        ASSERT_EQ(outcome.failure, QString());
        EXPECT_EQ(test::readFile(outcome.file), recording);
        EXPECT_EQ(calls(QStringLiteral("X_AVM-DE_CreateUrlSID")).size(), sessionsBefore + 1);
        const auto fetched = gets(web, QStringLiteral("/cgi-bin/luacgi_notimeout"));
        ASSERT_EQ(fetched.size(), fetchesBefore + 1);
        // The file is the value of the "path" item in the message's address, passed on
        // percent-encoded to the router's script.
        EXPECT_EQ(fetched.last().target,
                  "/cgi-bin/luacgi_notimeout?sid=frisch&script=%2Flua%2Fphoto.lua&myabfile=%2Fdata%2Ftam%2Frec%2Frec.0.000");
        // Keeps the next case from finding this recording in the cache.
        QFile::remove(outcome.file);
    }
}

TEST_F(FritzBoxSyncMessages, AFileNameWithQueryCharactersStaysOneValue)
{
    // Each of these characters has a meaning in an address: an ampersand would start a new item,
    // and a hash sign would cut off the rest.
    const QString file = QStringLiteral("/data/tam/rec/a&b=c#d+e f.wav");
    const QString path = QStringLiteral("/download.lua?path=") + QString::fromLatin1(QUrl::toPercentEncoding(file));
    serveMachine({message(3, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"), true, path)});
    startWithMessagesOnly();
    // A refused direct download leads to the fresh session just like an answer that is not audio.
    router.onGet(QStringLiteral("/download.lua"), Reply::withStatus(403));
    serveFreshSession(Reply::document(RouterDocuments::wav()));

    const Outcome outcome = download(sync->messages()[0]);
    ASSERT_EQ(outcome.failure, QString());
    const auto fetched = gets(web, QStringLiteral("/cgi-bin/luacgi_notimeout"));
    ASSERT_EQ(fetched.size(), 1);
    const QUrlQuery query = fetched[0].query();
    // Session id, script and file. An unencoded ampersand in the file name would make a fourth
    // item.
    EXPECT_EQ(query.queryItems().size(), 3);
    // QUrlQuery does not turn a plus sign into a blank, so the comparison shows that plus and
    // blank arrived as different characters.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("myabfile"), QUrl::FullyDecoded), file);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("script"), QUrl::FullyDecoded), QStringLiteral("/lua/photo.lua"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sid"), QUrl::FullyDecoded), QStringLiteral("frisch"));
}

// Each step of the fresh route can fail on its own, and the user is told which one it was, down to
// the missing right of the router user.
TEST_F(FritzBoxSyncMessages, FreshSessionRouteFailuresSayWhatIsMissing)
{
    struct Case {
        const char* what;
        QString path;
        QString sid;
        Reply recording;
        QString failure;
    };
    // The cases follow the order of the steps: file name, session id, download, content. Ids
    // without the "sid=" prefix are used here as well, and the later cases show that they are
    // accepted.
    const Case cases[] = {
        {"no file in the path", QStringLiteral("/tam/rec0.wav"), QStringLiteral("sid=x"), Reply::document(RouterDocuments::wav()),
         QStringLiteral("Für diese Nachricht liefert die FRITZ!Box keine Datei.")},
        {"no session id", recordingPath, QString(), Reply::document(RouterDocuments::wav()),
         QStringLiteral("Die FRITZ!Box hat keinen Zugang zum Herunterladen erlaubt.")},
        {"no audio", recordingPath, QStringLiteral("x"), Reply::document("<html></html>"),
         QStringLiteral("Die Nachricht konnte nicht als Audiodatei geladen werden. Der FRITZ!Box-Benutzer braucht das Recht "
                        "„Sprachnachrichten, Faxnachrichten, FRITZ!App Fon und Anrufliste“.")},
        {"a header no recording can have", recordingPath, QStringLiteral("x"), Reply::document(absurdWAV()),
         QStringLiteral("Die Nachricht konnte nicht als Audiodatei geladen werden. Der FRITZ!Box-Benutzer braucht das Recht "
                        "„Sprachnachrichten, Faxnachrichten, FRITZ!App Fon und Anrufliste“.")},
        {"web interface refuses", recordingPath, QStringLiteral("x"), Reply::withStatus(403),
         QStringLiteral("Download von der FRITZ!Box fehlgeschlagen (HTTP 403).")},
    };
    // No list was loaded: no session id of a list is known, the fresh route is the only one.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        router.onAction(configPath, QStringLiteral("X_AVM-DE_CreateUrlSID"),
                        Reply::soap(QStringLiteral("X_AVM-DE_CreateUrlSID"), deviceConfig,
                                    {{QStringLiteral("NewX_AVM-DE_UrlSID"), c.sid}}));
        web.onGet(QStringLiteral("/cgi-bin/luacgi_notimeout"), c.recording);
        // Built by hand because no list was loaded; machine and date keep their defaults.
        BoxMessage m;
        m.index = 1;
        m.path = c.path;
        const int before = int(router.requests().size());
        const Outcome outcome = download(m);
        EXPECT_EQ(outcome.failure, c.failure);
        // Without a file name there is nothing to ask for, so the failure must come before a
        // session id is requested.
        if (QString::fromUtf8(c.what) == u"no file in the path") {
            EXPECT_EQ(router.requests().size(), before);
        }
    }
    // No failed download may leave a file behind, since the next attempt would take it for the
    // finished recording.
    EXPECT_TRUE(cachedFiles().isEmpty());
    EXPECT_TRUE(sync->loadingMessageIDs().isEmpty());
}

TEST_F(FritzBoxSyncMessages, ACachedRecordingIsReturnedAtOnce)
{
    serveMachine({message(3, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"))});
    startWithMessagesOnly();
    const BoxMessage m = sync->messages()[0];
    // Placed under the name that the sync itself computes. No download answer is set up, so a
    // fetch could not succeed.
    test::writeFile(sync->cacheFile(m), RouterDocuments::wav());
    int loadingChanges = 0;
    // Counts changes of the loading list: showing and removing the mark for a file that is already
    // there would make the row flicker.
    QObject::connect(sync.get(), &FritzBoxSync::loadingMessageIDsChanged, [&] { ++loadingChanges; });
    QUrl announced;
    QObject::connect(sync.get(), &FritzBoxSync::audioFileReady, [&](const QString& id, const QUrl& file) {
        EXPECT_EQ(id, QStringLiteral("0-3"));
        announced = file;
    });
    const int before = int(router.requests().size());

    QString file;
    sync->audioFile(m, [&](const QString& path) { file = path; }, {});
    // Checked without waiting: for a cached file the callback runs before audioFile returns.
    EXPECT_EQ(file, sync->cacheFile(m));
    EXPECT_EQ(announced, QUrl::fromLocalFile(file));
    // Gives a request sent by mistake the time to arrive before the count is compared.
    settle();
    EXPECT_EQ(router.requests().size(), before);
    EXPECT_EQ(loadingChanges, 0);
}

TEST_F(FritzBoxSyncMessages, MarkingHeardAsksTheRouterOnlyForNewMessages)
{
    serveMachine({message(1, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"), false),
                  message(2, QStringLiteral("030 2"), QStringLiteral("13.03.24 09:00"))});
    startWithMessagesOnly();
    router.onAction(tamPath, QStringLiteral("MarkMessage"), Reply::soap(QStringLiteral("MarkMessage"), tamService, {}));
    ASSERT_EQ(store().boxNewMessageCount(), 1);

    bool finished = false;
    // The list is sorted newest first, so entry 1 is message 1, which has been heard. The callback
    // must still run, or a caller waiting for it would hang.
    sync->markHeard(sync->messages()[1], [&] { finished = true; });
    settle();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(calls(QStringLiteral("MarkMessage")).isEmpty());

    QStringList finishedIds;
    // The variant that takes an id has no callback and reports its end through this signal.
    QObject::connect(sync.get(), &FritzBoxSync::markHeardFinished, [&](const QString& id) { finishedIds.append(id); });
    sync->markHeard(QStringLiteral("0-2"));
    ASSERT_TRUE(until([&] { return !finishedIds.isEmpty(); }));
    EXPECT_EQ(finishedIds, QStringList{QStringLiteral("0-2")});
    const auto asked = calls(QStringLiteral("MarkMessage"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].argument(QStringLiteral("NewIndex")), QStringLiteral("0"));
    EXPECT_EQ(asked[0].argument(QStringLiteral("NewMessageIndex")), QStringLiteral("2"));
    EXPECT_EQ(asked[0].argument(QStringLiteral("NewMarkedAsRead")), QStringLiteral("1"));
    // The router still serves the message as new and the test runs no sync here, so this shows the
    // list and the count being changed locally.
    EXPECT_FALSE(sync->messages()[0].isNew);
    EXPECT_EQ(store().boxNewMessageCount(), 0);

    // A refusal lands in the error text and changes nothing.
    serveMachine({message(2, QStringLiteral("030 2"), QStringLiteral("13.03.24 09:00"))});
    // Brings the message back as new. Marking a heard one would not reach the router, and the
    // refusal could not be tested.
    ASSERT_TRUE(syncNow());
    router.onAction(tamPath, QStringLiteral("MarkMessage"), Reply::upnpError(QStringLiteral("713"), QStringLiteral("Invalid Index")));
    // Otherwise the id from the first round would end the wait below at once.
    finishedIds.clear();
    sync->markHeard(QStringLiteral("0-2"));
    // The signal comes after a refusal too; success or failure is told by the error text and the
    // unchanged message.
    ASSERT_TRUE(until([&] { return !finishedIds.isEmpty(); }));
    EXPECT_EQ(sync->lastError(), QStringLiteral("Als gehört markieren: FRITZ!Box-Fehler 713 Invalid Index"));
    EXPECT_TRUE(sync->messages()[0].isNew);
    EXPECT_EQ(store().boxNewMessageCount(), 1);
}

TEST_F(FritzBoxSyncMessages, DeletingRemovesTheCachedRecordingAndSyncsOnce)
{
    serveMachine({message(1, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00")),
                  message(2, QStringLiteral("030 2"), QStringLiteral("13.03.24 09:00"))});
    startWithMessagesOnly();
    // Newest first, so this is message 2.
    const BoxMessage doomed = sync->messages()[0];
    test::writeFile(sync->cacheFile(doomed), RouterDocuments::wav());
    // The list changes while the deletion is being answered, so the sync that follows sees the
    // router as it is afterwards.
    router.onAction(tamPath, QStringLiteral("DeleteMessage"), [&](const TR064TestServer::Request&) {
        serveMachine({message(1, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"))});
        return Reply::soap(QStringLiteral("DeleteMessage"), tamService, {});
    });
    const int cyclesBefore = cycles;

    bool finished = false;
    sync->deleteMessage(doomed, [&] { finished = true; });
    ASSERT_TRUE(until([&] { return finished; }));
    // Waits before the cycles are counted, so that a second sync, if one were started, would be
    // included.
    settle();
    const auto asked = calls(QStringLiteral("DeleteMessage"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].argument(QStringLiteral("NewIndex")), QStringLiteral("0"));
    EXPECT_EQ(asked[0].argument(QStringLiteral("NewMessageIndex")), QStringLiteral("2"));
    // The file goes together with the message, so a deleted recording does not stay on the disk.
    EXPECT_FALSE(QFileInfo::exists(sync->cacheFile(doomed)));
    EXPECT_EQ(cycles, cyclesBefore + 1);
    ASSERT_EQ(sync->messages().size(), 1);
    EXPECT_EQ(sync->messages()[0].index, 1);

    // A message never played has no file; a refusal lands in the error text.
    router.onAction(tamPath, QStringLiteral("DeleteMessage"), Reply::upnpError(QStringLiteral("713"), QStringLiteral("Invalid Index")));
    finished = false;
    // The remaining message has no cached file, and deleting it must get as far as the router's
    // refusal without stumbling over that.
    sync->deleteMessage(sync->messages()[0], [&] { finished = true; });
    ASSERT_TRUE(until([&] { return finished; }));
    EXPECT_EQ(sync->lastError(), QStringLiteral("Löschen: FRITZ!Box-Fehler 713 Invalid Index"));
    // After a refusal nothing has changed on the router, so no sync follows.
    EXPECT_EQ(cycles, cyclesBefore + 1);
}

TEST_F(FritzBoxSyncMessages, ARecordingOnAnotherHostIsNeverFetched)
{
    // The same port on another loopback address: the two servers differ in the host alone, so
    // comparing ports would not be enough.
    TR064TestServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")), router.port());
    elsewhere.onGet(QStringLiteral("/download.lua"), Reply::document(RouterDocuments::wav()));
    // A complete address in the message list, in place of the usual one without a host.
    const QString foreign = QStringLiteral("http://127.0.0.2:%1%2").arg(router.port()).arg(recordingPath);
    serveMachine({message(3, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"), true, foreign)});
    startWithMessagesOnly();
    serveFreshSession(Reply::document(RouterDocuments::wav()));

    const Outcome outcome = download(sync->messages()[0]);
    EXPECT_EQ(outcome.failure, QString());
    // Not even a connection is opened, so the session id cannot reach the other host.
    EXPECT_EQ(elsewhere.connections(), 0);
    // The file name is still taken from the address, but the recording is fetched from the
    // configured router through a fresh session.
    EXPECT_EQ(gets(web, QStringLiteral("/cgi-bin/luacgi_notimeout")).size(), 1);
}

TEST_F(FritzBoxSyncMessages, ARecordingOverFiftyMegabytesIsRefusedAndNotCached)
{
    QByteArray huge = RouterDocuments::wav();
    // 60 × 1,048,576 = 62,914,560 bytes behind a valid header, so size is the only reason to
    // refuse it.
    huge.resize(60 * 1024 * 1024, '\x01');
    serveMachine({message(3, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"))});
    startWithMessagesOnly();
    router.onGet(QStringLiteral("/download.lua"), Reply::document(huge));
    // Both routes offer the oversized file, so the limit cannot be passed by changing to the
    // second one.
    serveFreshSession(Reply::document(huge));

    const Outcome outcome = download(sync->messages()[0]);
    // The user is told about the size, not about a missing right as with content that is no audio.
    EXPECT_EQ(outcome.failure, QStringLiteral("Die FRITZ!Box hat mehr Daten geschickt als erwartet (über 50 MB)."));
    EXPECT_TRUE(cachedFiles().isEmpty());
    EXPECT_TRUE(sync->loadingMessageIDs().isEmpty());
}

TEST_F(FritzBoxSyncMessages, RecordingsOfMessagesNoLongerListedLeaveTheCache)
{
    serveMachine({message(1, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00")),
                  message(2, QStringLiteral("030 2"), QStringLiteral("13.03.24 09:00"))});
    startWithMessagesOnly();
    const BoxMessage kept = sync->messages()[1];
    const BoxMessage gone = sync->messages()[0];
    BoxMessage reused = gone;  // the same indexes, an earlier date: another message
    // One hour less changes the seconds in the file name, so "gone" and "reused" are two files
    // with the same machine and message index.
    reused.date = reused.date - 3600;
    for (const BoxMessage& m : {kept, gone, reused})
        test::writeFile(sync->cacheFile(m), RouterDocuments::wav());
    // The clean-up goes by the pattern of its own file names; other files in the folder stay.
    test::writeFile(sync->cacheFolder() + QStringLiteral("/notizen.txt"), "meins");

    serveMachine({message(1, QStringLiteral("030 1"), QStringLiteral("12.03.24 09:00"))});
    ASSERT_TRUE(syncNow());
    QStringList expected{FritzBoxSync::cacheFileName(kept), QStringLiteral("notizen.txt")};
    // The folder listing is sorted by name, so the expected list has to be as well.
    expected.sort();
    EXPECT_EQ(cachedFiles(), expected);

    // A failed load removes nothing.
    router.onAction(tamPath, QStringLiteral("GetList"), Reply::withStatus(500));
    // The sync runs to its end and reports the error. The list it could not load must not be taken
    // for an empty one, which would clear the cache.
    ASSERT_TRUE(syncNow());
    EXPECT_TRUE(sync->hasLastError());
    EXPECT_EQ(cachedFiles(), expected);
}

TEST(FritzBoxSyncNames, CacheNamesAndKeysAreNumbersOnly)
{
    // Name and path come from outside and contain "../" here. File names are built from machine,
    // index and date alone, so such text cannot lead out of the cache folder.
    BoxMessage m;
    m.tam = 1;
    m.index = 3;
    m.name = QStringLiteral("../../etc/passwd");
    m.path = QStringLiteral("/download.lua?path=/x/../../y");
    // A quarter of a second on top: the file name drops the fraction, while the key keeps three
    // decimals.
    m.date = TimePoint::fromUnix(1'710'230'400.25);
    EXPECT_EQ(FritzBoxSync::cacheFileName(m), QStringLiteral("tam1-3-1710230400.wav"));
    EXPECT_EQ(FritzBoxSync::messageKey(m), QStringLiteral("1-3@1710230400.250"));
    BoxMessage later = m;
    // The same indexes a minute later are another message, which needs its own file and its own
    // notice.
    later.date = m.date + 60;
    EXPECT_NE(FritzBoxSync::cacheFileName(later), FritzBoxSync::cacheFileName(m));
    EXPECT_NE(FritzBoxSync::messageKey(later), FritzBoxSync::messageKey(m));
}

// Two checks of different depth: isWAV looks at the beginning and the length, isPlayableWAV also
// at the format chunk and its values. In each row a playable file passes the first check too.
TEST(FritzBoxSyncNames, OnlyRealWaveFilesCount)
{
    const QByteArray good = RouterDocuments::wav(10);
    QByteArray hugeChunk = good;
    // Sets the size to 4,294,967,295. Adding that to an offset must neither overflow nor lead to
    // reading beyond the end of the data.
    hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = '\xff';  // format chunk size
    // 45 bytes, one more than a bare header, which is enough for the first check although nothing
    // useful follows.
    QByteArray riffJunk = "RIFF" + QByteArray(41, 'x');
    // A data chunk of 16 bytes stands where the format chunk should be. The length is given
    // explicitly because the text contains zero bytes, at which a plain conversion would stop.
    QByteArray noFormat = good.left(12) + "data" + QByteArray("\x10\0\0\0", 4) + QByteArray(40, 0);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool wav;
        bool playable;
    };
    // The rows change one thing at a time. One or two channels pass, none or three do not; 48 kHz
    // passes, 0 Hz and 1 MHz do not. The A-law row is put together from pieces because two fields
    // differ: 8 bits at offset 34 and encoding 6 at offset 20.
    const Case cases[] = {
        {"a telephone WAV file", good, true, true},
        {"a bare 44-byte header", RouterDocuments::wav(0), false, false},
        {"RIFF and junk", riffJunk, true, false},
        {"no format chunk", noFormat, true, false},
        {"a format chunk larger than the file", hugeChunk, true, false},
        {"65,535 channels at 0 Hz", absurdWAV(), true, false},
        {"no channel", wavWith(22, 0), true, false},
        {"three channels", wavWith(22, 3), true, false},
        {"two channels", wavWith(22, 2), true, true},
        {"0 Hz", wavWith(24, 0), true, false},
        {"1 MHz", wavWith(24, 1'000'000), true, false},
        {"48 kHz", wavWith(24, 48'000), true, true},
        {"12 bits", wavWith(34, 12), true, false},
        {"64 bits", wavWith(34, 64), true, false},
        {"8-bit A-law", wavWith(34, 8).left(20) + QByteArray("\x06\0", 2) + wavWith(34, 8).mid(22), true, true},
        {"MPEG audio", wavWith(20, 0x55), true, false},
        {"a web page", "<!DOCTYPE html><html><body>Bitte anmelden</body></html>", false, false},
        {"nothing", QByteArray(), false, false},
    };
    // Both checks run on each row, the empty input included, so neither may read the header before
    // it has looked at the length.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FritzBoxSync::isWAV(c.bytes), c.wav);
        EXPECT_EQ(FritzBoxSync::isPlayableWAV(c.bytes), c.playable);
    }
}

} // namespace fritz_box_sync_messages_test
} // namespace rz
