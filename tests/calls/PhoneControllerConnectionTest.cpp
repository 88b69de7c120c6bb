// Registering and keeping the line up, in virtual time: the real SIP client registers at a
// registrar the test scripts on 127.0.0.1, so every attempt the controller makes shows as a
// REGISTER arriving there, at the virtual moment it was made.

#include "ControllerFixture.h"

#include "../sip/SIPTestPeer.h"
#include "media/net/NetUtil.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rz {
namespace phone_controller_connection_test {

using namespace std::chrono_literals;
using test::ControllerFixture;
using test::SIPTestPeer;

// The header a scripted 401 carries. Realm and nonce are the same every time and no stale flag is
// set, so by the Digest rules a second one after an answer tells the client that its credentials
// were refused.
const char* const challenge = "WWW-Authenticate: Digest realm=\"fritz.box\", nonce=\"n1\", qop=\"auth\"";

// Two kinds of helpers work on one request queue. nextRegister() and answer() let the network run
// while virtual time stands still; secondsUntilAttempt() moves the clock. Keeping them apart is
// what makes a measured wait exact: the time spent on exchanging packets never counts towards a
// back-off.
class ControllerLine : public ControllerFixture {
protected:
    // A complete account whose registrar is the scripted one.
    PhoneController& startRegistrable()
    {
        PhoneController& c = start();
        SIPAccount account;
        account.username = QStringLiteral("620");
        account.password = QStringLiteral("geheim");
        account.registrar = QString::fromStdString(NetUtil::ipString(registrar.address()));
        account.port = registrar.port();
        setAccount(account);
        return c;
    }

    // The next REGISTER at the registrar, without moving the clock; nothing within `limit`.
    std::optional<SIPTestPeer::Received> nextRegister(std::chrono::milliseconds limit = 2000ms)
    {
        // poll() tells whether a request has arrived and leaves it queued; take() below removes
        // it. If the limit passes first, take() has nothing to give and the caller gets an empty
        // optional.
        time->runUntil([&] { return registrar.poll(); }, Duration::zero(), limit);
        settle();
        return registrar.take();
    }

    // Answers the REGISTER and waits until the controller has heard the outcome.
    void answer(const SIPTestPeer::Received& request, int code, const std::string& reason, std::vector<std::string> lines = {})
    {
        // Must be read before responding, since the outcome is recognised by comparing against it.
        const RegistrationStatus before = phone().registration();
        registrar.respond(request.message, code, reason, lines, request.from);
        time->runUntil(
            [&] {
                settle();
                // A new REGISTER counts as an outcome too: after a 401 the client repeats the
                // request with credentials while the status still reads registering, so waiting
                // for a changed status alone would use up the whole limit. If neither happens, the
                // wait just ends, and the caller's own checks have to notice.
                return !(phone().registration() == before) || registrar.poll();
            },
            Duration::zero(), 2000ms);
        settle();
    }

    // Fails one attempt with an error a retry may mend.
    void failOnce()
    {
        // Takes a REGISTER that is already queued, such as the one secondsUntilAttempt() found, or
        // waits for one. A failed ASSERT in here leaves this helper, not the test that called it.
        auto request = nextRegister();
        ASSERT_TRUE(request) << "no attempt";
        answer(*request, 503, "Service Unavailable");
        ASSERT_EQ(phone().registration().state(), RegistrationStatus::State::failed);
    }

    // The seconds until the next REGISTER arrives, moving the clock in steps of a tenth of a
    // second; nothing when none comes within `limit`.
    std::optional<double> secondsUntilAttempt(double limit = 400)
    {
        // The clock moves before the look at the registrar, so an arrival during the fortieth step
        // is reported as 39 steps plus one, about 4.0 s. Adding up 0.1 is inexact in binary, which
        // is why the tests round before they compare. The default limit of 400 s lies above the
        // longest back-off of 300 s.
        for (double waited = 0; waited < limit; waited += 0.1) {
            advance(100ms);
            // The request stays queued here, so the next failOnce(), registerOnce() or take()
            // works on this very attempt.
            if (registrar.poll())
                return waited + 0.1;
        }
        return std::nullopt;
    }

    void registerOnce()
    {
        auto request = nextRegister();
        ASSERT_TRUE(request);
        // The granted hour is longer than the waits the tests make after a success.
        answer(*request, 200, "OK", {"Expires: 3600"});
        ASSERT_EQ(phone().registration(), RegistrationStatus::registered());
    }

    // One registrar serves the whole test, also when start() is called a second time. Requests
    // that are not taken stay queued and would be mistaken for the next attempt.
    SIPTestPeer registrar;
};

TEST_F(ControllerLine, RegistersWithTheTrimmedAccountAndStoresThePasswordFirst)
{
    PhoneController& c = start();
    SIPAccount account;
    account.username = QStringLiteral(" \t620 ");
    account.password = QStringLiteral("geheim");
    // The blanks and the tab would make the address unusable if they were not cut off; that the
    // REGISTER arrives at all proves the trimming of this field.
    account.registrar = QStringLiteral(" ") + QString::fromStdString(NetUtil::ipString(registrar.address())) + QStringLiteral("\t");
    account.port = registrar.port();
    setAccount(account);

    c.connect();
    // Checked before the network has run: connect() sets the status and stores the password in the
    // same turn, so both are done by the time a REGISTER can be seen.
    EXPECT_EQ(c.registration(), RegistrationStatus::registering());
    EXPECT_EQ(keyring.saves, 1);
    EXPECT_TRUE(c.passwordStored());
    auto request = nextRegister();
    ASSERT_TRUE(request);
    // The text "sip:620@" would not be found if a blank or tab were still next to the user name.
    EXPECT_NE(request->message.header("From").value_or("").find("sip:620@"), std::string::npos) << request->text;
    answer(*request, 200, "OK", {"Expires: 3600"});
    EXPECT_EQ(c.registration(), RegistrationStatus::registered());
}

// One field is wrong in each case and the others are valid, so the text can be traced to that
// field. A user name of "  \t" is as good as none, and a port has to lie between 1 and 65535,
// which 0 and 70000 miss on either side.
TEST_F(ControllerLine, AnIncompleteAccountOrABadPortIsRefusedWithItsText)
{
    struct Case {
        const char* name;
        QString username;
        QString password;
        int port;
        QString error;
    };
    const QString incomplete = QStringLiteral("Bitte Benutzername, Passwort und Registrar eintragen.");
    const QString port = QStringLiteral("Der Port ist ungültig (normal: 5060).");
    const std::vector<Case> cases{
        {"user name of blanks", QStringLiteral("  \t"), QStringLiteral("geheim"), 5060, incomplete},
        {"no password", QStringLiteral("620"), QString(), 5060, incomplete},
        {"port 0", QStringLiteral("620"), QStringLiteral("geheim"), 0, port},
        {"port 70000", QStringLiteral("620"), QStringLiteral("geheim"), 70000, port},
    };
    PhoneController& c = start();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SIPAccount account;
        account.username = k.username;
        account.password = k.password;
        account.registrar = QStringLiteral("127.0.0.1");
        account.port = k.port;
        setAccount(account);
        // The first two cases expect the same text, as do the last two. Without clearing it, a
        // case that reports nothing would pass on the text left by the one before.
        c.setLastErrorText(QString());
        c.connect();
        settle();
        EXPECT_EQ(c.lastError(), std::optional<QString>(k.error));
        EXPECT_EQ(c.registration(), RegistrationStatus::off());
        // The count runs over all the cases: a refused account must not reach the keychain, so the
        // checks come before the saving.
        EXPECT_EQ(keyring.saves, 0);
    }
}

TEST_F(ControllerLine, AKeychainThatRefusesThePasswordIsShownAndTheLineRegistersAnyway)
{
    // Set before connect(), which is where the password is saved.
    keyring.works = false;
    PhoneController& c = startRegistrable();
    c.connect();
    EXPECT_FALSE(c.passwordStored());
    EXPECT_TRUE(nextRegister());
}

TEST_F(ControllerLine, WithoutMicrophoneAccessTheLineRegistersAndSaysWhy)
{
    const QString text = QStringLiteral(
        "Ohne Mikrofon-Zugriff hört dich die Gegenseite nicht. Erlauben unter Einstellungen → Datenschutz → Mikrofon.");
    microphoneStatus = MicrophoneAccess::Status::notDetermined;
    PhoneController& c = startRegistrable();
    c.connect();
    // The limit is short because silence is the expected result here, and the whole of it is
    // waited out.
    EXPECT_FALSE(nextRegister(200ms)) << "registered before the user answered";
    microphone->answer(false);
    // The text is already there when the answer has been given, before the REGISTER is looked for.
    // The refusal is reported but does not stop the registration.
    EXPECT_EQ(c.lastError(), std::optional<QString>(text));
    EXPECT_TRUE(nextRegister());

    // With access already refused there is no answer to wait for, so the text has to stand right
    // after connect().
    microphoneStatus = MicrophoneAccess::Status::denied;
    PhoneController& again = startRegistrable();
    again.connect();
    EXPECT_EQ(again.lastError(), std::optional<QString>(text));
    EXPECT_TRUE(nextRegister());
}

TEST_F(ControllerLine, TheStartUpStepRunsOnceAndOnlyForACompleteAccountInSIPMode)
{
    PhoneController& c = startRegistrable();
    c.autoConnectIfNeeded();
    // The second call must find the step done. Had it connected again, another REGISTER would
    // follow the first one.
    c.autoConnectIfNeeded();
    EXPECT_TRUE(nextRegister());
    EXPECT_FALSE(nextRegister(200ms)) << "registered twice";
    // The watchers for wake-ups and network changes were started once as well, in spite of the two
    // calls.
    EXPECT_EQ(wake->starts(), 1);
    EXPECT_EQ(network->starts(), 1);

    // In another mode the watchers start, but nothing registers, also not on entering SIP.
    preferences->setString(QStringLiteral("callMode"), QStringLiteral("iPhone"));
    PhoneController& other = start();
    other.setStore(store.get());
    other.autoConnectIfNeeded();
    EXPECT_EQ(wake->starts(), 1);
    // The start-up step was used up in the other mode; entering SIP later does not make up for it.
    other.setMode(CallMode::sip);
    EXPECT_FALSE(nextRegister(200ms));
}

TEST_F(ControllerLine, FailuresAreRetriedWithADoublingBackOffUntilASuccessResetsIt)
{
    PhoneController& c = startRegistrable();
    c.connect();
    std::vector<double> waits;
    // Each round fails the queued attempt and then waits for the next one, which stays queued for
    // the following round. The sixth wait therefore leaves the seventh REGISTER at the registrar.
    for (int attempt = 0; attempt < 6; ++attempt) {
        failOnce();
        auto waited = secondsUntilAttempt();
        ASSERT_TRUE(waited) << "no retry after failure " << attempt + 1;
        waits.push_back(std::round(*waited));
        settle();
    }
    // Doubling from 30 gives 60, 120 and 240; the next value would be 480 and is capped at 300,
    // where it stays.
    EXPECT_EQ(waits, (std::vector<double>{30, 60, 120, 240, 300, 300}));

    // The seventh attempt succeeds; the next failure waits 30 s again.
    auto request = registrar.take();
    ASSERT_TRUE(request);
    answer(*request, 200, "OK", {"Expires: 3600"});
    EXPECT_EQ(c.reconnectDelay(), 30);
    // Connecting while registered sends a fresh REGISTER, which gives failOnce() something to
    // fail.
    c.connect();
    failOnce();
    auto waited = secondsUntilAttempt();
    ASSERT_TRUE(waited);
    EXPECT_EQ(std::round(*waited), 30);
}

TEST_F(ControllerLine, TheClientsWrongPasswordAnd403TextsAreNeverRetried)
{
    PhoneController& c = startRegistrable();
    // Wrong password: the registrar challenges every answer to its challenge again.
    c.connect();
    auto request = nextRegister();
    // Stops when the client gives up or sends nothing more. The bound of four keeps a client that
    // answers for ever from hanging the test; the check after the loop then fails instead.
    for (int challenges = 0; request && challenges < 4 && c.registration().state() != RegistrationStatus::State::failed;
         ++challenges) {
        answer(*request, 401, "Unauthorized", {challenge});
        // answer() has already waited for the client's reaction, so a plain take() is enough.
        request = registrar.take();
    }
    ASSERT_EQ(c.registration(), RegistrationStatus::failed("Benutzername oder Passwort falsch."));
    EXPECT_FALSE(secondsUntilAttempt()) << "a wrong password was tried again";
    // A refusal that is not retried leaves the back-off at its start as well.
    EXPECT_EQ(c.reconnectDelay(), 30);

    // Connecting by hand is still possible after a wrong password; it is the automatic retry that
    // stays away.
    c.connect();
    auto third = nextRegister();
    ASSERT_TRUE(third);
    answer(*third, 403, "Forbidden");
    ASSERT_EQ(c.registration().state(), RegistrationStatus::State::failed);
    EXPECT_NE(c.registrationMessage().indexOf(QStringLiteral("403")), -1);
    EXPECT_FALSE(secondsUntilAttempt()) << "a 403 was tried again";
    EXPECT_EQ(c.reconnectDelay(), 30);
}

TEST_F(ControllerLine, WithoutAutomaticReconnectionNothingIsRetriedButTheDelayStillDoubles)
{
    PhoneController& c = startRegistrable();
    c.setAutoReconnect(false);
    c.connect();
    failOnce();
    // reconnectDelay() is the wait the next failure would get: 30 before the first failure, 60
    // after it and 120 after the second.
    EXPECT_EQ(c.reconnectDelay(), 60);
    c.connect();
    failOnce();
    EXPECT_EQ(c.reconnectDelay(), 120);
    // 600 s is twice the longest back-off, so a retry that was merely late would show too.
    EXPECT_FALSE(secondsUntilAttempt(600));
}

TEST_F(ControllerLine, WakeUpsAndNetworkChangesReconnectAfterTheirOwnDelays)
{
    PhoneController& c = startRegistrable();
    c.autoConnectIfNeeded();
    registerOnce();

    // The line is registered at this moment, so the REGISTER after 4 s is made for the wake-up and
    // not as a retry.
    wake->wake();
    auto waited = secondsUntilAttempt();
    ASSERT_TRUE(waited);
    EXPECT_EQ(std::round(*waited), 4);
    // The attempt has to be completed before the next part, or its retries would be mixed up with
    // the network reports.
    registerOnce();

    // The first report only says where we start; the same interfaces again are no change;
    // a change while the network is gone is only noted.
    network->update({true, QStringLiteral("eth0")});
    network->update({true, QStringLiteral("eth0")});
    network->update({false, QStringLiteral("")});
    // The interfaces equal the empty list noted by the report before, so being online again is by
    // itself no reason to reconnect.
    network->update({true, QStringLiteral("")});
    EXPECT_FALSE(secondsUntilAttempt(10));

    // Differs from the noted empty list while the network is there, which is what starts the wait
    // of 3 s.
    network->update({true, QStringLiteral("eth0,wlan0")});
    waited = secondsUntilAttempt();
    ASSERT_TRUE(waited);
    EXPECT_EQ(std::round(*waited), 3);
    registerOnce();
    EXPECT_EQ(c.reconnectDelay(), 30) << "wake-ups and network changes keep the back-off as it was";
}

TEST_F(ControllerLine, AWakeUpReplacesALongBackOffWait)
{
    PhoneController& c = startRegistrable();
    c.autoConnectIfNeeded();
    // Uses up the waits of 30, 60 and 120 s.
    for (int i = 0; i < 3; ++i) {
        failOnce();
        ASSERT_TRUE(secondsUntilAttempt());
    }
    failOnce(); // the next attempt would come after 240 s
    advance(10s);
    wake->wake();
    auto waited = secondsUntilAttempt();
    ASSERT_TRUE(waited);
    // Counted from the wake-up. The old wait had 230 s left and must not decide any more.
    EXPECT_EQ(std::round(*waited), 4);
    // Four failures took the delay from 30 over 60, 120 and 240 to the cap of 300. The wake-up
    // neither resets nor raises it.
    EXPECT_EQ(c.reconnectDelay(), 300);
}

TEST_F(ControllerLine, AfterDisconnectingNothingBringsTheLineBack)
{
    PhoneController& c = startRegistrable();
    c.autoConnectIfNeeded();
    // The first report sets the starting point. Without it, the wlan0 report further down would be
    // that first report and would prove nothing.
    network->update({true, QStringLiteral("eth0")});
    registerOnce();

    c.disconnect();
    auto goodbye = nextRegister();
    ASSERT_TRUE(goodbye);
    // A REGISTER with a lifetime of 0 is how SIP takes a registration back.
    EXPECT_EQ(goodbye->message.header("Expires").value_or(""), "0");
    answer(*goodbye, 200, "OK");
    settle();
    EXPECT_EQ(c.registration(), RegistrationStatus::off());

    wake->wake();
    network->update({true, QStringLiteral("wlan0")});
    // 60 s is well beyond the 4 s after a wake-up and the 3 s after a network change.
    EXPECT_FALSE(secondsUntilAttempt(60)) << "the line came back by itself";
}

TEST_F(ControllerLine, AnAttemptDueDuringACallWaitsInFifteenSecondSteps)
{
    PhoneController& c = startRegistrable();
    c.autoConnectIfNeeded();
    registerOnce();

    send(SIPEvent::incomingCall("0301234567", std::nullopt));
    ASSERT_EQ(c.state(), PhoneCallState::ringing("0301234567"));
    wake->wake();
    // The wake-up makes an attempt due at 4 s. The call puts it off to 19 s and then to 34 s, so
    // at 29 s nothing may have been sent.
    advance(4s + 15s + 10s);
    EXPECT_FALSE(registrar.poll()) << "re-registered during a call";
    c.hangUp();
    // Due at 4 + 15 + 15 s.
    auto waited = secondsUntilAttempt();
    ASSERT_TRUE(waited);
    // The call ended at 29 s, but the attempt keeps its step and comes at 34 s.
    EXPECT_EQ(std::round(*waited), 5);

    // A mode switched away from SIP meanwhile cancels it for good.
    registerOnce();
    send(SIPEvent::incomingCall("0301234567", std::nullopt));
    wake->wake();
    // Past the 4 s, so the attempt is already in its first step of 15 s when the mode changes.
    advance(5s);
    c.setMode(CallMode::demo);
    settle();
    // The registrar agrees to the unregistering, as it would (the client sends it again
    // until an answer comes).
    while (auto request = registrar.take()) {
        // Header names are matched without regard to case, as SIP has it. A request with another
        // lifetime is taken from the queue and left without an answer.
        if (request->message.header("expires") == "0")
            answer(*request, 200, "OK");
    }
    EXPECT_FALSE(secondsUntilAttempt(60));
}

TEST_F(ControllerLine, TheLogTextShowsEachMessageWithTimeAndDirectionButNoCredentials)
{
    PhoneController& c = startRegistrable();
    EXPECT_EQ(c.sipLogText(), QString());
    c.connect();
    auto first = nextRegister();
    ASSERT_TRUE(first);
    answer(*first, 401, "Unauthorized", {challenge});
    // This REGISTER carries the Digest answer to the challenge, which gives the log something to
    // hide.
    auto second = registrar.take();
    ASSERT_TRUE(second);
    answer(*second, 200, "OK", {"Expires: 3600"});

    const QString log = c.sipLogText();
    // Each message begins at the start of the text or after an empty line.
    const QRegularExpression head(QStringLiteral(R"((?:^|\n\n)\[\d\d:\d\d:\d\d\.\d\d\d\] (→ Computer sendet|← empfangen): ([^\n]+)\n)"));
    QStringList heads;
    for (auto it = head.globalMatch(log); it.hasNext();) {
        const auto match = it.next();
        heads.append(match.captured(1) + QStringLiteral(": ") + match.captured(2));
    }
    EXPECT_EQ(heads, QStringList({QStringLiteral("→ Computer sendet: REGISTER"), QStringLiteral("← empfangen: 401 Unauthorized · REGISTER"),
                                  QStringLiteral("→ Computer sendet: REGISTER"), QStringLiteral("← empfangen: 200 OK · REGISTER")}))
        << log.toStdString();
    // The first message has no empty line before it; the empty lines stand between messages.
    EXPECT_TRUE(log.startsWith(u'['));
    EXPECT_TRUE(log.contains(QStringLiteral("→ Computer sendet: REGISTER\nREGISTER sip:")));
    EXPECT_FALSE(log.contains(QStringLiteral("geheim")));
    // The second REGISTER did contain a response, so its absence from the text shows that the log
    // leaves it out.
    EXPECT_FALSE(log.contains(QStringLiteral("response=")));
}

TEST_F(ControllerLine, TheLogTimesAreLocalWithMilliseconds)
{
    PhoneController& c = start();
    // Noon is built as local time and then turned into seconds since the epoch, so the expected
    // 12:00 holds in whatever time zone the test runs.
    const auto noon = std::chrono::system_clock::from_time_t(QDateTime(QDate(2024, 3, 14), QTime(12, 0)).toSecsSinceEpoch());
    // The flag after the time gives the direction, true for sent. The second entry lies 50 ms
    // later to show that the milliseconds are padded to three digits, .050 and not .50.
    c.sip().setLogEntries({{"A", noon, true, "REGISTER", "REGISTER sip:fritz.box SIP/2.0\nCSeq: 1 REGISTER"},
                           {"B", noon + 50ms, false, "200 OK · REGISTER", "SIP/2.0 200 OK"}});
    EXPECT_EQ(c.sipLogText(), QStringLiteral("[12:00:00.000] → Computer sendet: REGISTER\nREGISTER sip:fritz.box SIP/2.0\nCSeq: 1 "
                                             "REGISTER\n\n[12:00:00.050] ← empfangen: 200 OK · REGISTER\nSIP/2.0 200 OK"));
}

TEST_F(ControllerLine, DiagnosticsNeedSIPModeAndACall)
{
    PhoneController& c = start();
    // Each of the two checks lacks one condition: here there is no call, further down the mode is
    // not SIP.
    EXPECT_FALSE(c.diagnostics());
    c.setMode(CallMode::demo);
    send(SIPEvent::incomingCall("0301234567", std::nullopt));
    EXPECT_FALSE(c.diagnostics());
}

} // namespace phone_controller_connection_test
} // namespace rz
