// The router sync against a router of our own on 127.0.0.1: settings and their fallbacks,
// one cycle at a time over phone books, call list and messages, the collated error text, the
// timer in virtual time, the address it logs in at, and the presentation mode.
#include "router/RouterAddress.h"
#include "router/RouterSyncFixture.h"
#include "store/showcase/Showcase.h"

#include <QAbstractListModel>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace rz {
namespace fritz_box_sync_test {

using namespace std::chrono_literals;
using test::RouterDocuments;
using test::RouterSyncTest;
using test::TR064TestServer;
using Reply = TR064TestServer::Reply;

// The full text shown for UPnP error 606, without the step's label: the test on shared error texts
// puts "Telefonbuch: " in front of it.
const QString permissionText = QStringLiteral(
    "Der FRITZ!Box-Benutzer hat keine Berechtigung dafür (Fehler 606). Bitte das Recht „Sprachnachrichten, "
    "Faxnachrichten, FRITZ!App Fon und Anrufliste“ geben.");

// One phone book document with a single contact and one number of type home. The contact's second
// field stays empty here; the test on unchanged books fills it with "7".
QByteArray book(const QString& name, const QString& number)
{
    return RouterDocuments::phonebook({{name, QString(), {{number, QStringLiteral("home")}}}});
}

// Reads a cell by role name, by searching roleNames() backwards for its number. QHash::key returns
// 0 for a name it doesn't hold, and 0 is Qt::DisplayRole, so a misspelt name asks for the display
// text instead of failing here.
QVariant role(const QAbstractListModel* model, int row, const QByteArray& name)
{
    return model->data(model->index(row), model->roleNames().key(name));
}

using FritzBoxSyncSettings = RouterSyncTest;

// Each case writes raw values into the preferences and then starts a new sync, so what the getters
// return has gone through the reading side with its fallbacks and not through the setters.
TEST_F(FritzBoxSyncSettings, FallBackWhereNothingOrSomethingOddIsStored)
{
    // store prepares the preferences before the start; the three fields after it are what the
    // getters must then return.
    struct Case {
        const char* what;
        std::function<void(Preferences&)> store;
        bool enabled;
        bool phonebook;
        int interval;
    };
    // An interval below 1 falls back to 2, while 7 is kept. A text where a switch is expected
    // counts as nothing stored: "nein" leaves the phone books on, their default. Only the sync as
    // a whole is off by default.
    const Case cases[] = {
        {"nothing stored", [](Preferences&) {}, false, true, 2},
        {"interval 0", [](Preferences& p) { p.setInteger(QStringLiteral("fritzInterval"), 0); }, false, true, 2},
        {"interval -5", [](Preferences& p) { p.setInteger(QStringLiteral("fritzInterval"), -5); }, false, true, 2},
        {"interval 7", [](Preferences& p) { p.setInteger(QStringLiteral("fritzInterval"), 7); }, false, true, 7},
        {"phone books as text", [](Preferences& p) { p.setString(QStringLiteral("fritzPhonebook"), QStringLiteral("nein")); },
         false, true, 2},
        {"phone books off", [](Preferences& p) { p.setBool(QStringLiteral("fritzPhonebook"), false); }, false, false, 2},
        {"switched on", [](Preferences& p) { p.setBool(QStringLiteral("fritzEnabled"), true); }, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this clearing a case would inherit the values of the one before: the interval 7
        // would still be there for the phone book cases, which expect 2.
        for (const QString& key : preferences->keys())
            preferences->remove(key);
        c.store(*preferences);
        FritzBoxSync& s = start();
        EXPECT_EQ(s.enabled(), c.enabled);
        EXPECT_EQ(s.host(), QString());
        EXPECT_EQ(s.username(), QString());
        // The password comes from the keyring, so emptying the preferences doesn't touch it.
        EXPECT_EQ(s.password(), keyring);
        EXPECT_EQ(s.usePhonebook(), c.phonebook);
        // No case stores a value for these two, so they show the default, which is on.
        EXPECT_TRUE(s.useCallList());
        EXPECT_TRUE(s.useMessages());
        EXPECT_EQ(s.intervalMinutes(), c.interval);
        EXPECT_FALSE(s.isSyncing());
        EXPECT_FALSE(s.hasLastSync());
        EXPECT_FALSE(s.hasLastError());
    }
}

// The setters store what was typed: blanks around host and user and the interval 0 reach the file
// unchanged. Trimming and fallback happen where a value is used or read back.
TEST_F(FritzBoxSyncSettings, WritesEachSettingWhereItBelongs)
{
    FritzBoxSync& s = start();
    s.setHost(QStringLiteral("  192.168.178.1 "));
    s.setUsername(QStringLiteral(" fritz1234 "));
    s.setPassword(QStringLiteral("neu"));
    s.setIntervalMinutes(0);
    s.setUseMessages(false);
    // The check reads the file through a second Preferences object, which sees only what has been
    // written to disk.
    preferences->flush();
    const Preferences stored(preferences->filePath());
    EXPECT_EQ(stored.stringValue(QStringLiteral("fritzHost")), QStringLiteral("  192.168.178.1 "));
    EXPECT_EQ(stored.stringValue(QStringLiteral("fritzUser")), QStringLiteral(" fritz1234 "));
    EXPECT_EQ(stored.integerValue(QStringLiteral("fritzInterval")), 0);
    EXPECT_EQ(stored.boolValue(QStringLiteral("fritzMessages")), false);
    // The password must never reach the preferences file; the next check finds it in the keyring
    // instead.
    EXPECT_FALSE(stored.contains(QStringLiteral("fritzPassword")));
    EXPECT_EQ(keyring, QStringLiteral("neu"));
    EXPECT_EQ(s.effectiveHost(), QStringLiteral("192.168.178.1"));
    // The stored 0 reads back as 2 at the next start.
    EXPECT_EQ(start().intervalMinutes(), 2);
}

// A refused value leaves the old one in place, both in the object and in the file, but its change
// signal is still sent.
TEST_F(FritzBoxSyncSettings, AnAddressOrUserThatCannotBeUsedIsNotTaken)
{
    FritzBoxSync& s = start();
    s.setHost(QStringLiteral("fritz.box"));
    s.setUsername(QStringLiteral("telefon-app"));
    // Counting begins after the two accepted values, so only the refused ones add to it: three
    // hosts and two users.
    int hostSignals = 0;
    int userSignals = 0;
    QObject::connect(&s, &FritzBoxSync::hostChanged, [&] { ++hostSignals; });
    QObject::connect(&s, &FritzBoxSync::usernameChanged, [&] { ++userSignals; });
    // Refused for its length, for a blank inside, and for a line break, which in an HTTP request
    // would begin a header line of its own.
    for (const QString& host : {QString(2048, u'a'), QStringLiteral("fritz box"), QStringLiteral("fritz.box\r\nX: y")})
        s.setHost(host);
    for (const QString& user : {QStringLiteral("a\nb"), QString(300, u'u')})
        s.setUsername(user);
    EXPECT_EQ(s.host(), QStringLiteral("fritz.box"));
    EXPECT_EQ(s.username(), QStringLiteral("telefon-app"));
    // A field that showed the refused text shows the kept one again.
    EXPECT_EQ(hostSignals, 3);
    EXPECT_EQ(userSignals, 2);
    preferences->flush();
    const Preferences stored(preferences->filePath());
    EXPECT_EQ(stored.stringValue(QStringLiteral("fritzHost")), QStringLiteral("fritz.box"));
    EXPECT_EQ(stored.stringValue(QStringLiteral("fritzUser")), QStringLiteral("telefon-app"));
    // Blanks at the ends of an address are no problem: it is used trimmed.
    EXPECT_FALSE(RouterAddress::problem(QStringLiteral(" 192.168.178.1\t")).has_value());
}

// The id list "0, 1 ,,2" is split at the commas, each piece is trimmed and the empty one is
// skipped. That leaves 0, 1 and 2, and each is asked for with its own GetPhonebook call, in that
// order.
TEST_F(RouterSyncTest, PhoneBookListIsSplitTrimmedAndFetchedBookByBook)
{
    servePhonebooks(QStringLiteral("0, 1 ,,2"),
                    {book(QStringLiteral("Anna"), QStringLiteral("030 111")), book(QStringLiteral("Bert"), QStringLiteral("030 222")),
                     book(QStringLiteral("Cora"), QStringLiteral("030 333"))});
    // With the other two sources off, no error or request of theirs can mix into the checks below.
    preferences->setBool(QStringLiteral("fritzCallList"), false);
    preferences->setBool(QStringLiteral("fritzMessages"), false);
    start();
    attach();
    ASSERT_TRUE(waitForSync());

    QStringList ids;
    // The ids are read from the requests the router received, so a blank left in " 1 " would show
    // up here.
    for (const TR064TestServer::Request& r : calls(QStringLiteral("GetPhonebook")))
        ids.append(r.argument(QStringLiteral("NewPhonebookID")));
    EXPECT_EQ(ids, QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    const QList<Contact>& contacts = store().boxContacts();
    ASSERT_EQ(contacts.size(), 3);
    // The identifier starts with the id of the book, so entries of different books can't end up
    // with the same one.
    EXPECT_TRUE(contacts[0].boxIdentifier->startsWith(QStringLiteral("pb0-")));
    EXPECT_TRUE(contacts[1].boxIdentifier->startsWith(QStringLiteral("pb1-")));
    EXPECT_TRUE(contacts[2].boxIdentifier->startsWith(QStringLiteral("pb2-")));
    EXPECT_EQ(contacts[1].firstName, QStringLiteral("Bert"));
    EXPECT_EQ(sync->phonebookCount(), 3);
    EXPECT_FALSE(sync->hasLastError());

    QString result;
    sync->testConnection([&](const QString& text) { result = text; });
    // The answer needs a round trip to the router, so the callback comes later, from the event
    // loop.
    ASSERT_TRUE(until([&] { return !result.isEmpty(); }));
    EXPECT_EQ(result, QStringLiteral("Verbindung klappt – 3 Telefonbuch/Telefonbücher gefunden."));
}

// Covers both ways to get the result: a callback handed to testConnection, and the signal
// connectionTested when none is given.
TEST_F(RouterSyncTest, ConnectionTestNeedsAPasswordAndReportsFailuresAsText)
{
    keyring.clear();
    start();
    QString result;
    sync->testConnection([&](const QString& text) { result = text; });
    // Checked without waiting: with no password the answer comes during the call itself, and the
    // router isn't asked at all.
    EXPECT_EQ(result, QStringLiteral("Bitte das Kennwort des FRITZ!Box-Benutzers eintragen."));
    EXPECT_TRUE(router.requests().isEmpty());

    sync->setPassword(QStringLiteral("falsch"));
    result.clear();
    sync->testConnection();
    // Connecting after the call is early enough only because this answer has to wait for the
    // router. An answer given during the call, as for the missing password, would be missed.
    QObject::connect(sync.get(), &FritzBoxSync::connectionTested, [&](const QString& text) { result = text; });
    ASSERT_TRUE(until([&] { return !result.isEmpty(); }));
    EXPECT_EQ(result, QStringLiteral("Die FRITZ!Box hat Benutzername oder Kennwort abgelehnt."));
    // A failed connection test stays out of lastError, which holds the outcome of the sync cycles.
    EXPECT_FALSE(sync->hasLastError());
}

// The limit is sent to the router as part of the address, and the sorting is done on this side
// after the list has arrived.
TEST_F(RouterSyncTest, CallListAsksForAtMost300AndListsNewestFirst)
{
    // Calls 11 and 13 share one date, which makes the order of equal entries visible. Call 13 has
    // neither name nor number, and call 14 has type 10.
    serveCallList(RouterDocuments::callList({
        {QStringLiteral("11"), 1, QStringLiteral("030 111"), QStringLiteral("Anna"), QStringLiteral("12.03.24 09:00")},
        {QStringLiteral("12"), 3, QStringLiteral("030 222"), QString(), QStringLiteral("14.03.24 08:30")},
        {QStringLiteral("13"), 2, QString(), QString(), QStringLiteral("12.03.24 09:00")},
        {QStringLiteral("14"), 10, QStringLiteral("0171 444"), QString(), QStringLiteral("13.03.24 18:45")},
    }));
    preferences->setBool(QStringLiteral("fritzPhonebook"), false);
    preferences->setBool(QStringLiteral("fritzMessages"), false);
    start();
    attach();
    ASSERT_TRUE(waitForSync());

    const QList<TR064TestServer::Request> fetched = gets(router, QStringLiteral("/calllist.lua"));
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_TRUE(fetched[0].target.endsWith("&max=300")) << fetched[0].target.toStdString();
    // Newest first gives 12 (14 March), 14 (13 March), then 11 and 13, both of 12 March at 09:00.
    // The sort has to be stable for the last two.
    QStringList order;
    for (const BoxCall& c : sync->calls())
        order.append(c.id);
    // Equal dates keep the router's order.
    EXPECT_EQ(order, QStringList({QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("11"), QStringLiteral("13")}));

    const QAbstractListModel* model = sync->callsModel();
    ASSERT_EQ(model->rowCount(), 4);
    // Row 1 is call 14: its type 10 shows as missed and is also marked as rejected. Rows 2 and 3
    // are calls 11 and 13, titled by name and, where name and number are both missing,
    // "Unbekannt".
    EXPECT_EQ(role(model, 1, "direction").toString(), QStringLiteral("missed"));
    EXPECT_EQ(role(model, 1, "rejected").toBool(), true);
    EXPECT_EQ(role(model, 2, "title").toString(), QStringLiteral("Anna"));
    EXPECT_EQ(role(model, 3, "title").toString(), QStringLiteral("Unbekannt"));
    EXPECT_EQ(role(model, 0, "durationText").toString(), QStringLiteral("1:00"));
    EXPECT_EQ(model->property("count").toInt(), 4);
}

// A successful reply that names no address for the list is not taken as an empty list. The calls
// of the cycle before stay, and no error is reported.
TEST_F(RouterSyncTest, ACallListReplyWithoutAddressChangesNothing)
{
    serveCallList(RouterDocuments::callList({{QStringLiteral("1"), 1, QStringLiteral("030 1"), {}, QStringLiteral("12.03.24 09:00")}}));
    preferences->setBool(QStringLiteral("fritzPhonebook"), false);
    preferences->setBool(QStringLiteral("fritzMessages"), false);
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    ASSERT_EQ(sync->calls().size(), 1);

    // Replaces the answer set up by serveCallList: the action succeeds but carries no arguments.
    router.onAction(contactPath, QStringLiteral("GetCallList"), Reply::soap(QStringLiteral("GetCallList"), onTel, {}));
    ASSERT_TRUE(syncNow());
    EXPECT_EQ(sync->calls().size(), 1);
    EXPECT_FALSE(sync->hasLastError());
}

// The phone book step takes all books or none. Anna's book arrives with the new number 030 999,
// yet it is dropped because the second book answers 404, so the contacts and the count of 2 stay
// as they were.
TEST_F(RouterSyncTest, AFailingBookFailsTheStepAndKeepsWhatTheLastOneBrought)
{
    serveNothing();
    servePhonebooks(QStringLiteral("0,1"),
                    {book(QStringLiteral("Anna"), QStringLiteral("030 111")), book(QStringLiteral("Bert"), QStringLiteral("030 222"))});
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    ASSERT_EQ(sync->phonebookCount(), 2);
    const QList<Contact> before = store().boxContacts();

    // Now the second book is gone.
    servePhonebooks(QStringLiteral("0,1"), {book(QStringLiteral("Anna"), QStringLiteral("030 999"))});
    // The wait succeeds although the step failed: a failing step still lets the cycle end, and the
    // failure is found in lastError.
    ASSERT_TRUE(syncNow());
    EXPECT_EQ(sync->lastError(), QStringLiteral("Telefonbuch: Download von der FRITZ!Box fehlgeschlagen (HTTP 404)."));
    EXPECT_EQ(sync->phonebookCount(), 2);
    EXPECT_EQ(store().boxContacts(), before);
}

// Every refusal ends the cycle with its text, also one decided before any request, and the
// next cycle runs.
TEST_F(RouterSyncTest, AnAddressTheClientRefusesEndsTheCycleWithItsText)
{
    // A second server on the same host with its own port. That it counts no connection at the end
    // shows that the address was refused before anything was sent to it.
    TR064TestServer otherPort;
    const QString refused = QStringLiteral("Ungültige Adresse von der FRITZ!Box.");
    // An empty URL ends its step without an error. Each case fills only one of the two, so the
    // expected text has exactly one label.
    struct Case {
        const char* what;
        QString bookURL;
        QString messagesURL;
        QString error;
    };
    const QString foreignPort = otherPort.url(QStringLiteral("/list.lua?sid=s"));
    // The port is the right one here, only the host is written differently: fritz.box instead of
    // the address the sync is set to. The name is not treated as equal to that address.
    const QString foreignName = QStringLiteral("http://fritz.box:%1/list.lua?sid=s").arg(router.port());
    const Case cases[] = {
        {"a book on another port of the router", foreignPort, QString(), QStringLiteral("Telefonbuch: ") + refused},
        {"a book at the router's name while it is set by address", foreignName, QString(),
         QStringLiteral("Telefonbuch: ") + refused},
        {"messages on another port of the router", QString(), foreignPort, QStringLiteral("Anrufbeantworter: ") + refused},
        {"messages at the router's name while it is set by address", QString(), foreignName,
         QStringLiteral("Anrufbeantworter: ") + refused},
    };
    serveNothing();
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up again for every case, because serveNothing at the end of the loop replaces these
        // answers.
        router.onAction(contactPath, QStringLiteral("GetPhonebookList"),
                        Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {{QStringLiteral("NewPhonebookList"), QStringLiteral("0")}}));
        router.onAction(contactPath, QStringLiteral("GetPhonebook"),
                        Reply::soap(QStringLiteral("GetPhonebook"), onTel, {{QStringLiteral("NewPhonebookURL"), c.bookURL}}));
        router.onAction(tamPath, QStringLiteral("GetMessageList"),
                        Reply::soap(QStringLiteral("GetMessageList"), tamService, {{QStringLiteral("NewURL"), c.messagesURL}}));
        ASSERT_TRUE(syncNow());
        EXPECT_FALSE(sync->isSyncing());
        EXPECT_EQ(sync->lastErrorText().toStdString(), c.error.toStdString());
        // The next cycle starts and ends as well.
        serveNothing();
        ASSERT_TRUE(syncNow());
        EXPECT_FALSE(sync->hasLastError());
    }
    EXPECT_EQ(otherPort.connections(), 0);
}

// What the router sent is compared, not the ids given here to what it sent: an unchanged
// book leaves the file and the list alone.
TEST_F(RouterSyncTest, AnUnchangedPhoneBookIsNeitherRewrittenNorRepublished)
{
    serveNothing();
    // One person with two numbers, which becomes two contacts in the store, one for each number.
    servePhonebooks(QStringLiteral("0"), {RouterDocuments::phonebook({{QStringLiteral("Anna"), QStringLiteral("7"),
                                                                       {{QStringLiteral("030 111"), QStringLiteral("home")},
                                                                        {QStringLiteral("0171 2"), QStringLiteral("mobile")}}}})});
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    ASSERT_EQ(store().boxContacts().size(), 2);
    const QString file = store().dataFolder() + QStringLiteral("/fritzbox-telefonbuch.json");
    // Any write still waiting has to be on disk before the time is read, or it would later look
    // like a rewrite by the second cycle.
    store().flush();
    const QDateTime written = QFileInfo(file).lastModified();
    ASSERT_TRUE(written.isValid());
    const QList<Contact> before = store().boxContacts();
    int republished = 0;
    // Connected after the first cycle, so its publication isn't counted and 0 means that the
    // second cycle published nothing.
    QObject::connect(store().contactBook(), &ContactBook::boxContactsChanged, [&] { ++republished; });

    settle();
    ASSERT_TRUE(syncNow());
    // Forces out a write the second cycle might have queued; without it the unchanged file time
    // would prove nothing.
    store().flush();
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    EXPECT_EQ(republished, 0);
    EXPECT_EQ(store().boxContacts(), before);

    // A changed book is written and published.
    servePhonebooks(QStringLiteral("0"), {book(QStringLiteral("Anna"), QStringLiteral("030 999"))});
    ASSERT_TRUE(syncNow());
    EXPECT_EQ(republished, 1);
    store().flush();
    EXPECT_NE(QFileInfo(file).lastModified(), written);
    EXPECT_EQ(store().boxContacts().value(0).phone, QStringLiteral("030 999"));
}

// Phone books and call list fail with the same 606 and the messages with 714. The shared text
// appears once under the label of the first step, "Telefonbuch", and the 714 follows on a line of
// its own with the router's description.
TEST_F(RouterSyncTest, AnErrorTextSharedBySeveralStepsIsShownOnce)
{
    router.onAction(contactPath, QStringLiteral("GetPhonebookList"), Reply::upnpError(QStringLiteral("606"), QStringLiteral("Action Not Authorized")));
    router.onAction(contactPath, QStringLiteral("GetCallList"), Reply::upnpError(QStringLiteral("606"), QStringLiteral("Action Not Authorized")));
    router.onAction(tamPath, QStringLiteral("GetList"), Reply::upnpError(QStringLiteral("714"), QStringLiteral("No such array entry")));
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    EXPECT_EQ(sync->lastError(), QStringLiteral("Telefonbuch: ") + permissionText
                                     + QStringLiteral("\nAnrufbeantworter: FRITZ!Box-Fehler 714 No such array entry"));
    EXPECT_FALSE(sync->isSyncing());

    // A cycle without failures clears the text.
    serveNothing();
    ASSERT_TRUE(syncNow());
    EXPECT_FALSE(sync->hasLastError());
}

// An empty cycle doesn't even connect to log in, but it counts as a successful sync.
TEST_F(RouterSyncTest, WithEverySourceOffACycleAsksNothingAndStampsTheTime)
{
    preferences->setBool(QStringLiteral("fritzPhonebook"), false);
    preferences->setBool(QStringLiteral("fritzCallList"), false);
    preferences->setBool(QStringLiteral("fritzMessages"), false);
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    EXPECT_TRUE(router.requests().isEmpty());
    EXPECT_EQ(router.connections(), 0);
    EXPECT_FALSE(sync->hasLastError());
    // The time comes from the fixture's clock, so it can be compared exactly.
    EXPECT_EQ(sync->lastSync(), clock);
}

// Refreshes are tried at two moments, right after the cycle has begun and in the middle of a
// request. Both must be dropped, not queued for later.
TEST_F(RouterSyncTest, RefreshWhileACycleRunsStartsNoSecond)
{
    serveNothing();
    start();
    // The signal is sent at the end of a cycle too, so only changes to true are counted.
    int starts = 0;
    QObject::connect(sync.get(), &FritzBoxSync::isSyncingChanged, [&] { starts += sync->isSyncing() ? 1 : 0; });
    // The router is asked while the cycle runs: a refresh now is dropped.
    bool syncingWhenAsked = false;
    router.onAction(contactPath, QStringLiteral("GetPhonebookList"), [&](const TR064TestServer::Request&) {
        syncingWhenAsked = sync->isSyncing();
        sync->refresh();
        return Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {});
    });
    attach();  // its restart refreshes, and a second refresh follows at once
    sync->refresh();
    ASSERT_TRUE(waitForSync());
    // Gives a second cycle that was merely postponed the chance to run before the counts are
    // checked.
    settle();
    // Without this check the test could pass although the refresh inside the handler never met a
    // running cycle.
    EXPECT_TRUE(syncingWhenAsked);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(calls(QStringLiteral("GetPhonebookList")).size(), 1);
}

// Two halves, each with one condition missing: first the password, then the switch. Neither
// attaching nor an explicit refresh may start a cycle.
TEST_F(RouterSyncTest, RefreshDoesNothingWithoutPasswordOrWhenSwitchedOff)
{
    serveNothing();
    keyring.clear();
    start();
    attach();
    sync->refresh();
    settle();
    // The password is set for the second half, so that only the switch can be what holds the sync
    // back.
    sync->setPassword(QStringLiteral("geheim"));
    preferences->setBool(QStringLiteral("fritzEnabled"), false);
    start();
    attach();
    sync->refresh();
    settle();
    EXPECT_EQ(cycles, 0);
    EXPECT_TRUE(router.requests().isEmpty());
    EXPECT_FALSE(sync->hasLastSync());
}

// Time moves only through advance(), so the periods are checked to the second without real
// waiting.
TEST_F(RouterSyncTest, TheTimerTicksEveryIntervalAndAtLeastEveryMinute)
{
    serveNothing();
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    // A second attach neither restarts nor syncs.
    attach();
    settle();
    ASSERT_EQ(cycles, 1);

    // An interval of 0 set while running ticks every 60 seconds. It becomes 2 minutes only when it
    // is read back from the preferences at the next start.
    for (const auto& [minutes, period] : {std::pair{0, 60s}, {1, 60s}, {3, 180s}}) {
        SCOPED_TRACE(minutes);
        const int before = cycles;
        sync->setIntervalMinutes(minutes);  // restarts, and syncs at once
        ASSERT_TRUE(waitForSync());
        // One second short of the period only the cycle from the restart has run. For 3 minutes
        // that is 1 cycle at 179 s, 2 at 180 s and 3 at 360 s.
        time->advance(period - 1s);
        settle();
        EXPECT_EQ(cycles, before + 1);
        time->advance(1s);
        ASSERT_TRUE(waitForSync());
        // A second full period shows that the timer goes on after its first tick.
        time->advance(period);
        ASSERT_TRUE(waitForSync());
        EXPECT_EQ(cycles, before + 3);
    }

    // Switched off: no timer, and what was fetched stays.
    sync->setEnabled(false);
    // An hour is far longer than each of the intervals above, so a timer left running would have
    // fired.
    time->advance(1h);
    settle();
    EXPECT_EQ(time->pending(), 0u);
    EXPECT_TRUE(sync->hasLastSync());
}

// The setters empty the data themselves, at once: the checks right after them wait for no cycle.
TEST_F(RouterSyncTest, SwitchingASourceOffEmptiesItsData)
{
    servePhonebooks(QStringLiteral("0"), {book(QStringLiteral("Anna"), QStringLiteral("030 111"))});
    serveCallList(RouterDocuments::callList({{QStringLiteral("1"), 1, QStringLiteral("030 1"), {}, QStringLiteral("12.03.24 09:00")}}));
    // One answering machine with one message that counts as new, so the store's counter has
    // something to lose.
    serveMessages({{0, QStringLiteral("Büro")}},
                  {RouterDocuments::messageList({{0, QStringLiteral("030 1"), {}, QStringLiteral("12.03.24 09:00"), true, {}}})});
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    ASSERT_EQ(store().boxContacts().size(), 1);
    ASSERT_EQ(sync->calls().size(), 1);
    ASSERT_EQ(sync->messages().size(), 1);
    ASSERT_EQ(store().boxNewMessageCount(), 1);

    sync->setUseCallList(false);
    EXPECT_TRUE(sync->calls().isEmpty());
    EXPECT_EQ(sync->callsModel()->rowCount(), 0);
    sync->setUsePhonebook(false);
    EXPECT_TRUE(store().boxContacts().isEmpty());
    // Only the contacts go; the number of books found last stays.
    EXPECT_EQ(sync->phonebookCount(), 1);
    sync->setUseMessages(false);
    EXPECT_TRUE(sync->messages().isEmpty());
    EXPECT_EQ(store().boxNewMessageCount(), 0);

    // Switched on again, a source is fetched only by the next cycle.
    sync->setUseCallList(true);
    EXPECT_TRUE(sync->calls().isEmpty());
    ASSERT_TRUE(syncNow());
    EXPECT_EQ(sync->calls().size(), 1);
    // The cycle fetched the call list again, but the messages are still switched off and stay
    // empty.
    EXPECT_TRUE(sync->messages().isEmpty());
}

// Whether a source is wanted must be looked at again when its data arrives, and not only when the
// request goes out.
TEST_F(RouterSyncTest, DataOfASourceSwitchedOffDuringTheCycleIsDropped)
{
    serveNothing();
    serveCallList(RouterDocuments::callList({{QStringLiteral("1"), 1, QStringLiteral("030 1"), {}, QStringLiteral("12.03.24 09:00")}}));
    start();
    // The source is switched off while the router is answering, so the request is already out and
    // a complete, valid list still comes back. It must not refill the calls that the setter has
    // just emptied.
    router.onGet(QStringLiteral("/calllist.lua"), [this](const TR064TestServer::Request&) {
        sync->setUseCallList(false);
        return Reply::document(RouterDocuments::callList({{QStringLiteral("1"), 1, QStringLiteral("030 1"), {}, QStringLiteral("12.03.24 09:00")}}));
    });
    attach();
    ASSERT_TRUE(waitForSync());
    EXPECT_TRUE(sync->calls().isEmpty());
}

// A port is dropped, outer blanks are trimmed, IPv6 addresses get the brackets a URL needs, and
// the case of a name is kept. No value means that the registrar can't stand in for the router.
TEST(RouterAddressTest, OnlyLocalRegistrarsStandInForTheRouter)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"192.168.178.1", QStringLiteral("192.168.178.1")},
        {" 10.1.2.3 ", QStringLiteral("10.1.2.3")},
        {"172.16.0.1", QStringLiteral("172.16.0.1")},
        {"172.32.0.1", std::nullopt},
        {"169.254.10.1", QStringLiteral("169.254.10.1")},
        {"127.0.0.1:5060", QStringLiteral("127.0.0.1")},
        {"fd00::1", QStringLiteral("[fd00::1]")},
        {"[fe80::1]:5060", QStringLiteral("[fe80::1]")},
        {"::1", QStringLiteral("[::1]")},
        {"2001:db8::1", std::nullopt},
        {"fritz.box", QStringLiteral("fritz.box")},
        {"FRITZ.BOX:5060", QStringLiteral("FRITZ.BOX")},
        {"fritzbox", QStringLiteral("fritzbox")},
        {"router.local", QStringLiteral("router.local")},
        {"router.lan", QStringLiteral("router.lan")},
        {"gw.home.arpa", QStringLiteral("gw.home.arpa")},
        {"sip.provider.example", std::nullopt},
        {"8.8.8.8", std::nullopt},
        {"evil.example/x.box", std::nullopt},
        {"evil.example#.box", std::nullopt},
        {"user@evil.example.box", std::nullopt},
        {"evil.example:80.box", std::nullopt},
        {"mybox", QStringLiteral("mybox")},
        {"", std::nullopt},
    };
    for (const auto& [registrar, expected] : cases) {
        SCOPED_TRACE(registrar);
        EXPECT_EQ(RouterAddress::localHostOfRegistrar(QString::fromUtf8(registrar)), expected);
    }
}

// Shows the order of precedence: the host that was set, then a local registrar, then fritz.box.
TEST_F(RouterSyncTest, TheRegistrarStandsInForTheRouterOnlyWhenLocal)
{
    // A host made only of blanks counts as not set.
    preferences->setString(QStringLiteral("fritzHost"), QStringLiteral("  \t"));
    start();
    EXPECT_EQ(sync->effectiveHost(), QStringLiteral("fritz.box"));
    phone.setRegistrar(QStringLiteral("sip.provider.example"));
    // From here on the sync follows the phone's registrar: the change below is reported once,
    // without a new start or attach.
    sync->attach(nullptr, &phone);
    EXPECT_EQ(sync->effectiveHost(), QStringLiteral("fritz.box"));
    int changes = 0;
    QObject::connect(sync.get(), &FritzBoxSync::effectiveHostChanged, [&] { ++changes; });
    phone.setRegistrar(QStringLiteral(" 192.168.178.1 "));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sync->effectiveHost(), QStringLiteral("192.168.178.1"));
    // A host that was set wins although the registrar is local as well.
    sync->setHost(QStringLiteral(" 10.0.0.138 "));
    EXPECT_EQ(sync->effectiveHost(), QStringLiteral("10.0.0.138"));
}

// The registrar's port is the one for SIP. If it were kept, the requests would go to 5060 and not
// to the router of this test.
TEST_F(RouterSyncTest, ALocalRegistrarWithItsPortReachesTheRouter)
{
    serveNothing();
    preferences->setString(QStringLiteral("fritzHost"), QString());
    phone.setRegistrar(QStringLiteral("127.0.0.1:5060"));
    start();
    attach();
    ASSERT_TRUE(waitForSync());
    EXPECT_FALSE(sync->hasLastError()) << sync->lastErrorText().toStdString();
    EXPECT_EQ(calls(QStringLiteral("GetPhonebookList")).size(), 1);
}

// Every action that would normally reach the router is tried once, and each has to end with a text
// or do nothing instead of hanging.
TEST_F(RouterSyncTest, PresentationModeShowsTheSamplesAndNeverTalksToTheRouter)
{
    serveNothing();
    preferences->setBool(QStringLiteral("fritzEnabled"), false);
    preferences->setBool(QStringLiteral("fritzMessages"), false);
    // The presentation overrides the two switches stored as off, and the check on fritzEnabled
    // shows that the preferences then read true as well.
    start(true);
    EXPECT_TRUE(sync->enabled());
    EXPECT_TRUE(sync->useMessages());
    EXPECT_EQ(preferences->boolValue(QStringLiteral("fritzEnabled")), true);
    EXPECT_EQ(sync->password(), QString());
    // The samples are dated from the clock passed in, so the same clock gives equal lists.
    EXPECT_EQ(sync->calls(), Showcase::boxCalls(clock));
    EXPECT_EQ(sync->messages(), Showcase::boxMessages(clock));
    EXPECT_EQ(sync->lastSync(), clock);

    attach();
    EXPECT_EQ(store().boxNewMessageCount(), 1);
    sync->refresh();
    time->advance(1h);
    settle();
    EXPECT_EQ(cycles, 0);
    EXPECT_EQ(time->pending(), 0u);

    // Typed in presentation mode, the password stays out of the keyring; what it sends goes
    // nowhere.
    const int writes = keyringWrites;
    // From here on there is a password, so the connection test below gets past its check for an
    // empty one and really tries to connect.
    sync->setPassword(QStringLiteral("geheim"));
    EXPECT_EQ(keyringWrites, writes);
    QString result;
    // The top-level name .invalid is reserved and never resolves, so the attempt ends as not
    // reachable.
    sync->testConnection([&](const QString& text) { result = text; });
    ASSERT_TRUE(until([&] { return !result.isEmpty(); }));
    EXPECT_TRUE(result.startsWith(QStringLiteral("FRITZ!Box „vorfuehrung.invalid“ nicht erreichbar."))) << result.toStdString();

    // A copy, since the list is read again after markHeard to see whether its entry changed.
    const BoxMessage newest = sync->messages().first();
    ASSERT_TRUE(newest.isNew);
    bool marked = false;
    // The callback comes on failure too. As no router confirmed the change, the message stays new
    // and the reason is found in lastErrorText.
    sync->markHeard(newest, [&] { marked = true; });
    ASSERT_TRUE(until([&] { return marked; }));
    EXPECT_TRUE(sync->lastErrorText().startsWith(QStringLiteral("Als gehört markieren: FRITZ!Box „vorfuehrung.invalid“")));
    EXPECT_TRUE(sync->messages().first().isNew);

    QString failure;
    // The sample message has no recording to fetch, so the failure callback gets a text about the
    // message and not one about an unreachable router.
    sync->audioFile(newest, {}, [&](const QString& text) { failure = text; });
    ASSERT_TRUE(until([&] { return !failure.isEmpty(); }));
    EXPECT_EQ(failure, QStringLiteral("Für diese Nachricht liefert die FRITZ!Box keine Datei."));

    // Checked last, so it covers all the attempts above, on both servers of the fixture.
    EXPECT_EQ(router.connections(), 0);
    EXPECT_EQ(web.connections(), 0);
}

} // namespace fritz_box_sync_test
} // namespace rz
