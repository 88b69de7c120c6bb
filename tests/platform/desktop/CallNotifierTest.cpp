// The call notifier against a notification server on a private session bus. Runs inside
// dbus-run-session (see CMakeLists.txt); the server is a fake in this process on a bus
// connection of its own, so it is a different peer on the bus, as a real one would be.
#include "platform/desktop/DBusCallNotifier.h"

#include "FakeNotificationServer.h"
#include "QtPrinters.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace rz {
namespace {

using Action = CallNotifier::Action;
using Kind = CallNotifier::Action::Kind;
using Notification = test::FakeNotificationServer::Notification;
using test::processEventsUntil;

// The fake server and the forging client open connections of their own with this address, while
// the notifier uses the shared sessionBus(). That makes them separate peers, which the check on a
// signal's sender depends on. Empty if the variable is not set.
QString sessionAddress()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

// A server, a notifier set up against it, and the actions the notifier reported.
class CallNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without a bus.
        ASSERT_FALSE(sessionAddress().isEmpty()) << "needs a session bus: run it inside dbus-run-session";
        startServer();
    }

    // Also called by tests that need other capabilities or a server that comes late. The new
    // server is built before the assignment destroys the old one, so those tests call
    // server.reset() first; otherwise two would exist at once.
    void startServer(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body"),
                                                 QStringLiteral("body-markup")})
    {
        server = std::make_unique<test::FakeNotificationServer>(std::move(capabilities));
        ASSERT_TRUE(server->start(sessionAddress()));
    }

    // Start the wanted server first if the test depends on its capabilities. The callback is set
    // before setUp(), so an action cannot arrive without a receiver. The value of active is copied
    // and stays fixed for this notifier's life.
    void makeNotifier(bool active = false)
    {
        DBusCallNotifier::Options options;
        options.applicationActive = [active] { return active; };
        notifier = std::make_unique<DBusCallNotifier>(QDBusConnection::sessionBus(), options);
        notifier->setOnAction([this](const Action& action) { actions.append(action); });
        notifier->setUp();
    }

    // Waits until the server has received `count` notifications in all.
    bool notifiedCount(int count)
    {
        // Waiting for "at least" ends the wait at once when too many arrive, and the exact
        // comparison then fails the test. It does not wait for stragglers, so tests that must rule
        // them out call settle() afterwards.
        return processEventsUntil([&] { return server->notified.size() >= count; }) && server->notified.size() == count;
    }

    // Lets every message already sent reach its receiver: a round trip over the bus from both
    // ends, so a test can tell that nothing (more) happened.
    void settle()
    {
        // The blocking call goes out on the notifier's own connection, behind whatever it has
        // already sent, so the reply shows that the bus has taken those messages. The second round
        // carries what the first one set off, such as an answer with an id.
        for (int round = 0; round < 2; ++round) {
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
            // The condition never holds, so this handles events for the full 50 ms, which gives
            // both ends in this process time to read what was delivered.
            processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
        }
    }

    // Its notified list keeps all it has received, in order, while onScreen holds only the ids
    // still showing. After a replacement the first has two entries and the second one.
    std::unique_ptr<test::FakeNotificationServer> server;
    std::unique_ptr<DBusCallNotifier> notifier;
    // In the order reported. The fixture does not clear it, so an expected list covers the whole
    // test so far.
    QList<Action> actions;
};

} // namespace

// gtest finds this by argument-dependent lookup, which does not look into an unnamed namespace;
// that is why the one around it is closed here and opened again below.
void PrintTo(const CallNotifier::Action& action, std::ostream* out)
{
    // Indexed by the value of kind, so the order must match the enum, and a new kind needs its
    // name added here.
    const char* names[] = {"callBack", "answer", "decline", "openHistory", "openMessages", "openApp"};
    *out << names[int(action.kind)];
    // An empty number prints as callBack(""), so it can still be told from the kinds that print
    // without one.
    if (action.kind == CallNotifier::Action::Kind::callBack)
        *out << "(\"" << action.number.toStdString() << "\")";
}

namespace {

TEST_F(CallNotifierTest, EachKindCarriesItsTextsButtonsAndHints)
{
    makeNotifier();
    notifier->showIncoming("Anna Berg", "0301234", "Eingehender Anruf");
    notifier->showMissed("Verpasster Anruf", "0301234", "Anna Berg");
    notifier->showMessage("Neue Nachricht", "0301234", "Anna Berg · 0:12");
    ASSERT_TRUE(notifiedCount(3));

    // The actions are a flat list of key and label in turn: "default", "Öffnen" is one action, and
    // the incoming call has three.
    struct Expected {
        QString summary;
        QString body;
        QStringList actions;
        QString category; // empty: no category hint
        int urgency;
        int expireTimeout;
        bool silent;
    };
    // The number, second argument of each show call, turns up in neither text. A timeout of 0
    // keeps the incoming call up until it is dealt with, while -1 leaves the time to the server.
    const Expected expected[] = {
        {"Anna Berg", "Eingehender Anruf", {"default", "Öffnen", "ANSWER", "Annehmen", "DECLINE", "Ablehnen"},
         "call.incoming", 2, 0, true},
        {"Verpasster Anruf", "Anna Berg", {"default", "Öffnen", "CALLBACK", "Zurückrufen"}, "call.unanswered", 1, -1, false},
        {"Neue Nachricht", "Anna Berg · 0:12", {"default", "Öffnen", "LISTEN", "Anhören", "CALLBACK", "Zurückrufen"}, "", 1,
         -1, false},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Notification& n = server->notified[i];
        EXPECT_EQ(n.appName, "ReziziRiza");
        // Zero asks for a new notification, so the three kinds do not replace one another.
        EXPECT_EQ(n.replacesId, 0u);
        EXPECT_EQ(n.icon, "de.local.ReziziRiza");
        EXPECT_EQ(n.summary, expected[i].summary);
        EXPECT_EQ(n.body, expected[i].body);
        EXPECT_EQ(n.actions, expected[i].actions);
        EXPECT_EQ(n.expireTimeout, expected[i].expireTimeout);
        EXPECT_EQ(n.hints.value("desktop-entry").toString(), "de.local.ReziziRiza");
        // A missing hint reads as an empty string, which is how the message row matches.
        EXPECT_EQ(n.hints.value("category").toString(), expected[i].category);
        // toInt() converts from other number types too, so the value alone would not show a wrong
        // type; the next check does.
        EXPECT_EQ(n.hints.value("urgency").toInt(), expected[i].urgency);
        EXPECT_EQ(n.hints.value("urgency").metaType(), QMetaType::fromType<uchar>()); // a byte on the wire
        EXPECT_EQ(n.hints.value("suppress-sound").toBool(), expected[i].silent);
        EXPECT_EQ(n.hints.contains("sound-name"), !expected[i].silent);
    }
}

TEST_F(CallNotifierTest, ANewIncomingCallReplacesTheOneOnScreenWhileMissedCallsStayApart)
{
    makeNotifier();
    notifier->showIncoming("Anna", "01", "Eingehender Anruf");
    ASSERT_TRUE(notifiedCount(1));
    settle(); // the id has come back
    notifier->showIncoming("Bernd", "02", "Eingehender Anruf");
    ASSERT_TRUE(notifiedCount(2));
    // The notifier can name the older notification only because settle() let its id come back
    // first. Without an id it has to close the older one afterwards, as the next test shows.
    EXPECT_EQ(server->notified[1].replacesId, server->notified[0].id);
    EXPECT_EQ(server->onScreen.size(), 1);

    notifier->showMissed("Verpasster Anruf", "01", "Anna");
    notifier->showMissed("Verpasster Anruf", "02", "Bernd");
    ASSERT_TRUE(notifiedCount(4));
    EXPECT_EQ(server->notified[2].replacesId, 0u);
    EXPECT_EQ(server->notified[3].replacesId, 0u);
    // One incoming call, since the second took the place of the first, and two missed ones.
    EXPECT_EQ(server->onScreen.size(), 3);

    // The later caller's click reports that caller's notification, answered.
    server->click(server->notified[1].id, "ANSWER");
    ASSERT_TRUE(processEventsUntil([&] { return !actions.isEmpty(); }));
    EXPECT_EQ(actions, (QList<Action>{{Kind::answer, {}}}));
}

TEST_F(CallNotifierTest, RemovingTheIncomingCallClosesItAlsoBeforeTheServerAnswered)
{
    makeNotifier();
    notifier->showIncoming("Anna", "01", "Eingehender Anruf");
    ASSERT_TRUE(notifiedCount(1));
    settle();
    notifier->removeIncoming();
    ASSERT_TRUE(processEventsUntil([&] { return !server->closeRequests.isEmpty(); }));
    // Comparing the whole list also shows that the close was requested just once.
    EXPECT_EQ(server->closeRequests, QList<uint>{server->notified[0].id});
    EXPECT_TRUE(server->onScreen.isEmpty());

    // Taken away while the server has not yet said which id it gave: closed once the id comes.
    server->holdAnswers();
    notifier->showIncoming("Bernd", "02", "Eingehender Anruf");
    ASSERT_TRUE(notifiedCount(2));
    notifier->removeIncoming();
    settle();
    EXPECT_EQ(server->onScreen.size(), 1); // still there: the notifier cannot name it yet
    server->releaseAnswers();
    ASSERT_TRUE(processEventsUntil([&] { return server->onScreen.isEmpty(); }));
    EXPECT_EQ(server->closeRequests.constLast(), server->notified[1].id);

    // Two calls in a row before either answer: the older one goes, the newer one stays.
    server->holdAnswers();
    notifier->showIncoming("Clara", "03", "Eingehender Anruf");
    notifier->showIncoming("Dora", "04", "Anklopfen");
    // Four in all, counting Anna and Bernd: Clara is at index 2 and Dora at 3. Neither id is known
    // to the notifier yet, so the second call could not replace the first.
    ASSERT_TRUE(notifiedCount(4));
    server->releaseAnswers();
    ASSERT_TRUE(processEventsUntil([&] { return !server->onScreen.contains(server->notified[2].id); }));
    // Gives a mistaken close of the newer call time to arrive before the screen is compared.
    settle();
    EXPECT_EQ(server->onScreen, QSet<uint>{server->notified[3].id});
}

TEST_F(CallNotifierTest, ButtonsAndClicksMapToTheirActions)
{
    makeNotifier();
    notifier->showIncoming("Anna", "0301", "Eingehender Anruf");
    notifier->showMissed("Verpasster Anruf", "0302", "Bernd");
    notifier->showMessage("Neue Nachricht", "0303", "Clara · 0:05");
    notifier->showMissed("Verpasster Anruf", "", "Unbekannt");
    ASSERT_TRUE(notifiedCount(4));
    settle();

    // The notification is an index into server->notified, which follows the order of the show
    // calls above. Index 3 is the caller without a number, whose callback is still reported, with
    // an empty one.
    struct Case {
        int notification;
        QString key;
        Action action;
    };
    const Case cases[] = {
        {0, "ANSWER", {Kind::answer, {}}},
        {0, "DECLINE", {Kind::decline, {}}},
        {0, "default", {Kind::openApp, {}}},
        {1, "CALLBACK", {Kind::callBack, "0302"}},
        {1, "default", {Kind::openHistory, {}}},
        {2, "LISTEN", {Kind::openMessages, {}}},
        {2, "CALLBACK", {Kind::callBack, "0303"}},
        {2, "default", {Kind::openMessages, {}}},
        {3, "CALLBACK", {Kind::callBack, ""}},
    };
    QList<Action> wanted;
    // All clicks go out before any action is awaited, so the comparison covers order as well as
    // content. Notification 0 is clicked three times, so its id must stay known after the first
    // click.
    for (const Case& c : cases) {
        server->click(server->notified[c.notification].id, c.key);
        wanted.append(c.action);
    }
    ASSERT_TRUE(processEventsUntil([&] { return actions.size() >= wanted.size(); }));
    EXPECT_EQ(actions, wanted); // in the order the user clicked
}

TEST_F(CallNotifierTest, ClicksOnOtherNotificationsOrFromAnyoneButTheServerAreIgnored)
{
    makeNotifier();
    notifier->showIncoming("Anna", "0301", "Eingehender Anruf");
    ASSERT_TRUE(notifiedCount(1));
    settle();
    const uint ours = server->notified[0].id;

    // Another program's notification on the same server.
    server->click(ours + 100, "ANSWER");
    // Any program on the bus can broadcast the signal, naming our id.
    QDBusConnection forger = QDBusConnection::connectToBus(sessionAddress(), QStringLiteral("rz-forger"));
    // Path, interface, signal name and id all match a real click; only the sender differs, so
    // nothing else can be the reason it is ignored.
    QDBusMessage forged = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                     "ActionInvoked");
    forged << ours << QStringLiteral("ANSWER");
    ASSERT_TRUE(forger.send(forged));
    // A round trip on the forger's connection, so the bus has taken the signal before settle()
    // starts. settle() itself only flushes the notifier's connection.
    forger.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
    settle();
    EXPECT_TRUE(actions.isEmpty());

    // A real click still gets through, which shows that the empty list above was not due to
    // signals failing to arrive at all.
    server->click(ours, "DECLINE");
    ASSERT_TRUE(processEventsUntil([&] { return !actions.isEmpty(); }));
    settle();
    EXPECT_EQ(actions, (QList<Action>{{Kind::decline, {}}}));
    QDBusConnection::disconnectFromBus(QStringLiteral("rz-forger"));
}

TEST_F(CallNotifierTest, BodiesAreEscapedForServersThatReadMarkup)
{
    // Holds &, < and >, which must be escaped, next to typographic quotes and umlauts, which must
    // pass unchanged.
    const QString body = "<b>Tom & Jerry</b> sagt: „Ruf <a href=x>zurück</a>“";
    struct Case {
        QStringList capabilities;
        QString sent;
    };
    const Case cases[] = {
        {{"actions", "body", "body-markup"}, "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt; sagt: „Ruf &lt;a href=x&gt;zurück&lt;/a&gt;“"},
        {{"actions", "body"}, body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities.join(',').toStdString());
        // Each round needs a fresh server and a fresh notifier, so that the capabilities belong to
        // this case and the count starts again from zero.
        server.reset();
        startServer(c.capabilities);
        makeNotifier();
        notifier->showMessage("Neue <Nachricht>", "0301", body);
        ASSERT_TRUE(notifiedCount(1));
        EXPECT_EQ(server->notified[0].body, c.sent);
        EXPECT_EQ(server->notified[0].summary, "Neue <Nachricht>"); // the summary is never markup
    }
}

TEST_F(CallNotifierTest, ServersWithoutActionsGetNoButtons)
{
    server.reset();
    startServer({"body"});
    makeNotifier();
    notifier->showIncoming("Anna", "0301", "Eingehender Anruf");
    notifier->showMissed("Verpasster Anruf", "0301", "Anna");
    ASSERT_TRUE(notifiedCount(2));
    // Even the "default" action is left out, not just the visible buttons.
    EXPECT_TRUE(server->notified[0].actions.isEmpty());
    EXPECT_TRUE(server->notified[1].actions.isEmpty());
}

TEST_F(CallNotifierTest, NoIncomingCallNotificationWhileTheApplicationIsActive)
{
    makeNotifier(/*active=*/true);
    notifier->showIncoming("Anna", "0301", "Eingehender Anruf");
    notifier->showMissed("Verpasster Anruf", "0301", "Anna");
    // The missed call is sent second on the same connection, so an incoming one would arrive
    // before it and make the count two. settle() then covers one sent later.
    ASSERT_TRUE(notifiedCount(1));
    settle();
    EXPECT_EQ(server->notified.size(), 1);
    EXPECT_EQ(server->notified[0].summary, "Verpasster Anruf");
}

TEST_F(CallNotifierTest, WithoutAServerOrABusNothingHappens)
{
    // Ends the server from SetUp, so the notifier is set up and called with nobody to answer.
    server.reset();
    makeNotifier();
    notifier->showIncoming("Anna", "0301", "Eingehender Anruf");
    notifier->removeIncoming();
    notifier->showMissed("Verpasster Anruf", "0301", "Anna");
    notifier->showMessage("Neue Nachricht", "0301", "Anna · 0:05");
    settle();

    // A server that appears later is used from then on.
    startServer();
    notifier->showMissed("Verpasster Anruf", "0302", "Bernd");
    // Exactly one: the calls made while no server was there are not kept and sent afterwards.
    ASSERT_TRUE(notifiedCount(1));
    EXPECT_EQ(server->notified[0].body, "Bernd");

    // No connection was ever opened under this name, so the object is a disconnected one. Each
    // call on it has to return quietly, and the count below must stay at Bernd's single
    // notification.
    DBusCallNotifier offline(QDBusConnection(QStringLiteral("rz-no-such-connection")), {});
    offline.setUp();
    offline.showIncoming("Anna", "0301", "Eingehender Anruf");
    offline.removeIncoming();
    offline.showMessage("Neue Nachricht", "0301", "Anna");
    settle();
    EXPECT_EQ(server->notified.size(), 1);
}

} // namespace
} // namespace rz
