// Registration against a registrar the test scripts message by message, in virtual time:
// the REGISTER itself, digest answers, refresh, failures, unregistering, and who may talk
// to the client at all.

#include "SIPClientHarness.h"

#include "media/net/NetUtil.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_client_registration_test {

using test::SIPClientHarness;
using test::branchOf;
using test::headerNames;
using test::SIPTestPeer;
using Received = SIPTestPeer::Received;

const RegistrationStatus registering = RegistrationStatus::registering();
const RegistrationStatus registered = RegistrationStatus::registered();
const RegistrationStatus off = RegistrationStatus::off();
const RegistrationStatus badCredentials = RegistrationStatus::failed("Benutzername oder Passwort falsch.");
const RegistrationStatus noAnswer = RegistrationStatus::failed("Die FRITZ!Box antwortet nicht. Registrar-Adresse und Netzwerk prüfen.");

// A client and the registrar it talks to.
struct Registration {
    SIPClientHarness h;
    SIPTestPeer registrar;
    // The registrar is declared before this member because its address and port are read here. A
    // test may change the configuration until it calls start().
    SIPConfig config = SIPClientHarness::account(registrar);
    // Where the client's signalling socket is, as its last REGISTER showed.
    IPv4Address client;

    // Registers with the current configuration and returns the first REGISTER. Calling it again
    // starts a second registration, and next() then moves the client address to the new socket.
    Received start()
    {
        h.client->registerAccount(config);
        return next();
    }
    // Runs the client until a message reaches the registrar and remembers where it came from. If
    // none comes, the failure is recorded and a bare REGISTER is returned, so the caller can go on
    // without a check; the remembered address then stays as it was.
    Received next()
    {
        auto received = h.receive(registrar);
        if (!received) {
            ADD_FAILURE() << "no REGISTER arrived";
            return {*SIPMessage::parse("REGISTER sip:x SIP/2.0\r\n\r\n"), "", {}};
        }
        client = received->from;
        return *received;
    }
    // Sends `text` to the client and runs it until it has taken the datagram in.
    void deliver(SIPTestPeer& from, const std::string& text) { h.deliver(from, text, client); }
    // The answer is built from the given request but goes to the address of the latest REGISTER.
    // An old request can thus be answered on a newer socket. On return the client has logged the
    // datagram, or the wait has run out.
    void answer(const Received& request, int code, const std::string& reason, const std::vector<std::string>& lines = {})
    {
        deliver(registrar, SIPTestPeer::response(request.message, code, reason, lines));
    }
    // Answers with a challenge and returns the authenticated REGISTER that follows.
    Received challenge(const Received& request, const std::string& line, int code = 401)
    {
        // This goes straight to the sender of the request without waiting for the log, because
        // next() runs the client anyway until the new REGISTER arrives.
        registrar.respond(request.message, code, code == 407 ? "Proxy Authentication Required" : "Unauthorized", {line}, request.from);
        return next();
    }
    // Every message that has arrived at the registrar.
    std::vector<Received> drain()
    {
        std::vector<Received> all;
        // The condition never holds, so the client runs for the full 50 ms of real time and
        // datagrams still on their way can arrive. The virtual clock does not move, so no further
        // timer comes due.
        h.waitFor([] { return false; }, std::chrono::milliseconds(50));
        registrar.poll();
        while (auto received = registrar.take())
            all.push_back(*received);
        return all;
    }
    void registerFully()
    {
        auto first = start();
        // A grant of 300 s puts the refresh at 240 s, which the tests built on this helper count
        // from.
        answer(first, 200, "OK", {"Expires: 300"});
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(h.lastRegistration(), registered);
    }
};

TEST(SIPRegistration, RegisterCarriesTheAccountInTheLinesAndOrderTheRouterExpects)
{
    Registration r;
    auto first = r.start();
    EXPECT_EQ(r.h.registrations(), std::vector{registering});
    const SIPMessage& m = first.message;
    EXPECT_EQ(m.startLine(), "REGISTER sip:127.0.0.1 SIP/2.0");
    EXPECT_EQ(headerNames(m), (std::vector<std::string>{"via", "max-forwards", "from", "to", "call-id", "cseq", "contact", "expires", "allow",
                                                        "user-agent", "content-length"}));
    const std::string local = "127.0.0.1:" + std::to_string(first.from.port);
    // The port has to be the one the datagram really came from, since the registrar sends its
    // answers there.
    EXPECT_EQ(m.header("via"), "SIP/2.0/UDP " + local + ";branch=" + branchOf(m) + ";rport");
    EXPECT_TRUE(branchOf(m).starts_with("z9hG4bK"));
    // Seven characters of fixed prefix and sixteen that vary.
    EXPECT_EQ(branchOf(m).size(), 23u);
    const std::string from = m.header("from").value_or("");
    const std::string tag = SIPMessage::parameter("tag", from).value_or("");
    EXPECT_EQ(from, "\"Büro\" <sip:alice@127.0.0.1>;tag=" + tag);
    EXPECT_EQ(tag.size(), 10u);
    EXPECT_EQ(m.header("to"), "<sip:alice@127.0.0.1>");
    const std::string callID = m.header("call-id").value_or("");
    EXPECT_EQ(callID.size(), 16u + std::string("@127.0.0.1").size());
    EXPECT_TRUE(callID.ends_with("@127.0.0.1"));
    EXPECT_EQ(m.header("cseq"), "1 REGISTER");
    EXPECT_EQ(m.header("contact"), "<sip:alice@" + local + ">");
    EXPECT_EQ(m.header("expires"), "300");
    EXPECT_EQ(m.header("user-agent"), "ReziziRiza/1.0");
    EXPECT_TRUE(first.text.ends_with("\r\nContent-Length: 0\r\n\r\n"));

    // No time is granted here, and the registration succeeds all the same.
    r.answer(first, 200, "OK");
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, registered}));
    EXPECT_FALSE(r.h.handlerRanOnSIPQueue);
}

TEST(SIPRegistration, RefreshComesAtFourFifthsOfTheGrantedTimeAlsoForShortGrants)
{
    // The expiry in the Contact line wins over the Expires header: 120 s gives 96 s, not the 2880
    // s that 3600 would give. Without a usable number the 300 s that were asked for count, so the
    // refresh comes after 240 s. A grant of 0 is held at one second, so the client does not
    // refresh without a pause.
    struct Case {
        std::vector<std::string> lines;
        std::chrono::seconds refresh;
    } cases[] = {
        {{"Contact: <sip:alice@127.0.0.1:1>;expires=120", "Expires: 3600"}, 96s},
        {{"Expires: 3600"}, 2880s},
        // A short grant is refreshed before it lapses, not after a minute's worth.
        {{"Expires: 30"}, 24s},
        {{"Expires: 10"}, 8s},
        {{}, 240s},
        {{"Expires: 99999999999999999999"}, 240s}, // not a number
        {{"Expires: 0"}, 1s},
    };
    for (const Case& c : cases) {
        Registration r;
        auto first = r.start();
        r.answer(first, 200, "OK", c.lines);
        ASSERT_EQ(r.h.lastRegistration(), registered);
        r.h.advance(c.refresh - 1ms);
        // The clock stands one millisecond before the refresh, so nothing may have been sent.
        EXPECT_FALSE(r.registrar.poll()) << c.refresh.count();
        r.h.advance(1ms);
        // The refresh went out while the clock moved, so a short real wait for the datagram is
        // enough.
        auto refresh = r.h.receive(r.registrar, 100ms);
        ASSERT_TRUE(refresh) << c.refresh.count();
        // A refresh continues the same registration: Call-ID and From tag stay and the number goes
        // up by one. Only the branch is new, because this is a new transaction and not a resend.
        EXPECT_EQ(refresh->message.header("cseq"), "2 REGISTER");
        EXPECT_EQ(refresh->message.header("call-id"), first.message.header("call-id"));
        EXPECT_EQ(refresh->message.header("from"), first.message.header("from"));
        EXPECT_NE(branchOf(refresh->message), branchOf(first.message));
        EXPECT_EQ(refresh->message.header("expires"), "300");
        r.answer(*refresh, 200, "OK", c.lines);
        EXPECT_EQ(r.h.registrations(), (std::vector{registering, registered, registered}));
    }
}

// The digest an honest registrar would compute from what we sent.
std::string expectedResponse(const std::map<std::string, std::string>& sent, const std::string& password, const std::string& method)
{
    const std::string ha1 = SIPMessage::md5(sent.at("username") + ":" + sent.at("realm") + ":" + password);
    const std::string ha2 = SIPMessage::md5(method + ":" + sent.at("uri"));
    if (sent.contains("qop"))
        return SIPMessage::md5(ha1 + ":" + sent.at("nonce") + ":" + sent.at("nc") + ":" + sent.at("cnonce") + ":auth:" + ha2);
    return SIPMessage::md5(ha1 + ":" + sent.at("nonce") + ":" + ha2);
}

TEST(SIPRegistration, ChallengesAreAnsweredWithAnMD5DigestInTheMatchingHeader)
{
    // The client picks auth out of a list whatever its case. If only auth-int is offered it
    // answers in the older form without qop, and a request for SHA-256 is still answered with MD5.
    // A separate authentication name goes into the credentials only, while From, To and Contact
    // keep the user name.
    struct Case {
        std::string name;
        int code;
        std::string challenge;
        std::string authName;
        bool qop;
        std::string header;
    } cases[] = {
        {"401 qop auth with opaque", 401, "WWW-Authenticate: Digest realm=\"fritz.box\", nonce=\"n1\", qop=\"auth\", opaque=\"op\", algorithm=MD5", "",
         true, "authorization"},
        {"407", 407, "Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"n2\", qop=\"auth\"", "", true, "proxy-authorization"},
        {"qop list", 401, "WWW-Authenticate: Digest realm=\"r\", nonce=\"n3\", qop=\"auth-int, Auth\"", "", true, "authorization"},
        {"only auth-int", 401, "WWW-Authenticate: Digest realm=\"r\", nonce=\"n4\", qop=\"auth-int\"", "", false, "authorization"},
        {"no qop, SHA asked", 401, "WWW-Authenticate: Digest realm=\"r\", nonce=\"n5\", algorithm=SHA-256", "", false, "authorization"},
        {"separate auth name", 401, "WWW-Authenticate: Digest realm=\"r\", nonce=\"n6\", qop=\"auth\"", "auth620", true, "authorization"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registration r;
        r.config.authName = c.authName;
        auto first = r.start();
        auto second = r.challenge(first, c.challenge, c.code);
        const SIPMessage& m = second.message;
        EXPECT_EQ(m.header("cseq"), "2 REGISTER");
        EXPECT_EQ(m.header("call-id"), first.message.header("call-id"));
        EXPECT_EQ(m.header("from"), first.message.header("from"));
        EXPECT_EQ(m.header("to"), "<sip:alice@127.0.0.1>");
        EXPECT_EQ(m.header("contact"), first.message.header("contact"));
        EXPECT_NE(branchOf(m), branchOf(first.message));
        // The last header is Content-Length, so the credentials are the one before it.
        EXPECT_EQ(headerNames(m).end()[-2], c.header) << "credentials come last before Content-Length";
        const std::string line = m.header(c.header).value_or("");
        // A failure prints only the first 40 characters of the line, which keeps the digest out of
        // the output here too.
        ASSERT_TRUE(line.starts_with("Digest username=\"" + (c.authName.empty() ? "alice" : c.authName) + "\", realm=\"")) << line.substr(0, 40);
        auto sent = SIPMessage::digestParameters(line);
        EXPECT_EQ(sent["uri"], "sip:127.0.0.1");
        EXPECT_EQ(sent["algorithm"], "MD5");
        // The client nonce and its count belong to the qop form and have to be absent without it,
        // or the registrar would compute another digest.
        EXPECT_EQ(sent.contains("qop"), c.qop);
        EXPECT_EQ(sent.contains("cnonce"), c.qop);
        EXPECT_EQ(sent.contains("nc"), c.qop);
        if (c.qop) {
            EXPECT_EQ(sent["qop"], "auth");
            // The count belongs to the nonce, and this is the first request that uses the nonce of
            // this challenge.
            EXPECT_EQ(sent["nc"], "00000001");
            EXPECT_EQ(sent["cnonce"].size(), 16u);
        }
        // Compared without printing: the digest never shows up in test output.
        EXPECT_TRUE(sent["response"] == expectedResponse(sent, "secret", "REGISTER")) << "digest does not verify";
        if (c.challenge.find("opaque") != std::string::npos) {
            EXPECT_TRUE(line.ends_with(", opaque=\"op\"")) << "opaque comes last";
        }
        r.answer(second, 200, "OK");
        EXPECT_EQ(r.h.lastRegistration(), registered);

        // Neither the password nor the digest reach the log.
        for (const auto& entry : r.h.client->logEntries()) {
            EXPECT_EQ(entry.text.find(sent["response"]), std::string::npos);
            EXPECT_EQ(entry.text.find("secret"), std::string::npos);
        }
    }
}

TEST(SIPRegistration, AtMostTwoAuthenticatedAttemptsFollowEachOtherWithoutASuccess)
{
    const std::string challenge = "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\", qop=\"auth\"";
    Registration r;
    auto first = r.start();
    auto second = r.challenge(first, challenge);
    auto third = r.challenge(second, challenge);
    EXPECT_EQ(third.message.header("cseq"), "3 REGISTER");
    // This is the third challenge in a row, after one plain request and two with credentials. It
    // must end in a failure, and no fourth REGISTER may go out.
    r.answer(third, 401, "Unauthorized", {challenge});
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, badCredentials}));
    EXPECT_FALSE(r.registrar.poll());

    // A success in between starts the count again: the refresh may be challenged twice.
    Registration s;
    auto a = s.start();
    auto b = s.challenge(a, challenge);
    // A grant of 60 s puts the refresh at 48 s, which is how far the clock moves next.
    s.answer(b, 200, "OK", {"Expires: 60"});
    s.h.advance(48s);
    auto refresh = s.next();
    auto c = s.challenge(refresh, challenge);
    auto d = s.challenge(c, challenge);
    // Numbers 1 and 2 made the first registration, 3 was the refresh and 4 and 5 answered its two
    // challenges. Had the count not started again at the success, the second of these challenges
    // would have ended in a failure.
    EXPECT_EQ(d.message.header("cseq"), "5 REGISTER");
    s.answer(d, 200, "OK");
    EXPECT_EQ(s.h.registrations(), (std::vector{registering, registered, registered}));
}

TEST(SIPRegistration, AChallengeThatCannotBeAnsweredFailsAtOnce)
{
    // The cases are a challenge without a nonce, one without a realm, one in the header that
    // belongs to a 407, and a 401 with no challenge at all. Each has to fail without a second
    // REGISTER.
    for (std::vector<std::string> lines : {std::vector<std::string>{"WWW-Authenticate: Digest realm=\"r\", qop=\"auth\""},
                                           std::vector<std::string>{"WWW-Authenticate: Digest nonce=\"n\""},
                                           std::vector<std::string>{"Proxy-Authenticate: Digest realm=\"r\", nonce=\"n\""}, // wrong header for a 401
                                           std::vector<std::string>{}}) {
        Registration r;
        auto first = r.start();
        r.answer(first, 401, "Unauthorized", lines);
        EXPECT_EQ(r.h.registrations(), (std::vector{registering, badCredentials}));
        EXPECT_FALSE(r.registrar.poll());
    }
}

TEST(SIPRegistration, FinalRefusalsNameTheirReason)
{
    // Only 403 has a text of its own here; the other codes are quoted with the reason the
    // registrar gave. An empty reason leaves the blank after the number, as the 404 case shows.
    struct Case {
        int code;
        std::string reason;
        std::string text;
    } cases[] = {
        {403, "Forbidden", "Zugang verweigert (403). Benutzername und Passwort prüfen."},
        {500, "Server Internal Error", "Anmeldung fehlgeschlagen: 500 Server Internal Error"},
        {302, "Moved Temporarily", "Anmeldung fehlgeschlagen: 302 Moved Temporarily"},
        {404, "", "Anmeldung fehlgeschlagen: 404 "},
    };
    for (const Case& c : cases) {
        Registration r;
        auto first = r.start();
        r.answer(first, c.code, c.reason);
        EXPECT_EQ(r.h.registrations(), (std::vector{registering, RegistrationStatus::failed(c.text)}));
        // A failure schedules nothing more.
        r.h.advance(1h);
        EXPECT_FALSE(r.registrar.poll());
        EXPECT_EQ(r.h.registrations().size(), 2u);
    }
}

TEST(SIPRegistration, SilenceForSixSecondsFailsEvenAfterTrying_AndALateAnswerStillCounts)
{
    Registration r;
    auto first = r.start();
    // A provisional answer does not stop the six-second limit, nor does it end the resending.
    r.answer(first, 100, "Trying");
    r.h.advance(5999ms);
    EXPECT_EQ(r.h.registrations(), std::vector{registering});
    r.h.advance(1ms);
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, noAnswer}));
    // The request itself goes out again until 32 s after it was sent, and then nothing more.
    r.h.advance(26s);
    const auto copies = r.drain();
    // After the 100, copies go out at 0.5 s and then 4 s apart, so the eighth would come at 28.5
    // s. The check asks for at least seven.
    EXPECT_GE(copies.size(), 7u);
    for (const auto& copy : copies)
        EXPECT_EQ(copy.text, first.text);
    r.h.advance(10min);
    EXPECT_FALSE(r.registrar.poll());

    // The registration was already reported as failed and resending has stopped, yet this answer
    // is still matched to its request. It turns the state to registered, and its 100 s put a
    // refresh at 80 s.
    r.answer(first, 200, "OK", {"Expires: 100"});
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, noAnswer, registered}));
    r.h.advance(80s);
    EXPECT_TRUE(r.h.receive(r.registrar, 100ms)) << "the late answer scheduled a refresh";
}

TEST(SIPRegistration, ALostRegisterOrAnswerIsMadeUpForByTheResends)
{
    // The router never got the first two copies (or its answers were lost): the third one's
    // answer registers the phone, and the user hears of no failure.
    Registration r;
    const Received first = r.start();
    // The first resend comes after half a second and the next one a full second later, because the
    // pause doubles.
    r.h.advance(500ms);
    const Received second = r.next();
    r.h.advance(1s);
    const Received third = r.next();
    for (const Received* copy : {&second, &third}) {
        EXPECT_EQ(copy->text, first.text);
        EXPECT_EQ(branchOf(copy->message), branchOf(first.message));
    }
    // All copies share one branch, so the answer to the third also settles the first two.
    r.answer(third, 200, "OK", {"Expires: 300"});
    // A minute is well past the six-second limit but short of the refresh at 240 s, so any message
    // found afterwards would be a resend.
    r.h.advance(1min);
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, registered})) << "no failure after 6 s";
    EXPECT_TRUE(r.drain().empty()) << "the answer ended the resends";
}

TEST(SIPRegistration, AnUnansweredRefreshFailsAndStaysDown)
{
    Registration r;
    r.registerFully();
    r.h.advance(240s);
    auto refresh = r.h.receive(r.registrar, 100ms);
    ASSERT_TRUE(refresh);
    r.h.advance(6s);
    // The account was registered until now. An unanswered refresh is reported just like an
    // unanswered first attempt, without waiting for the granted time to run out.
    EXPECT_EQ(r.h.lastRegistration(), noAnswer);
    // Copies of the refresh until 32 s, then nothing is scheduled.
    r.h.advance(26s);
    for (const auto& copy : r.drain())
        EXPECT_EQ(copy.text, refresh->text);
    // The client does not try again by itself; it stays down until someone registers anew.
    r.h.advance(1h);
    EXPECT_FALSE(r.registrar.poll());
}

TEST(SIPRegistration, UnregisterSendsExpiryZeroAndReportsOffOnce)
{
    // Answered within 2 s: off at once, the socket closes.
    {
        Registration r;
        r.registerFully();
        r.h.client->unregister();
        auto last = r.next();
        EXPECT_EQ(last.message.header("expires"), "0");
        EXPECT_EQ(last.message.header("cseq"), "2 REGISTER");
        r.answer(last, 200, "OK");
        EXPECT_EQ(r.h.registrations(), (std::vector{registering, registered, off}));
        // An hour covers both the refresh that had been planned for 240 s and the two-second limit
        // for the answer, so either one would show if it were still pending.
        r.h.advance(1h);
        EXPECT_EQ(r.h.registrations().size(), 3u) << "no refresh and no second off";
        EXPECT_FALSE(r.registrar.poll());
        // The socket is gone: what the registrar sends now reaches nobody and is not logged.
        const std::size_t logged = r.h.client->logEntries().size();
        // Sent directly, because deliver() would wait its full time for a log entry that must not
        // come.
        r.registrar.respond(last.message, 200, "OK", {}, last.from);
        r.h.waitFor([] { return false; }, 100ms);
        EXPECT_EQ(r.h.client->logEntries().size(), logged);
    }
    // Never answered: off after 2 s.
    {
        Registration r;
        r.registerFully();
        r.h.client->unregister();
        // This also checks that the request was sent, since next() records a failure when nothing
        // arrives.
        r.next();
        // Until the two seconds are over the last state stays registered; off is not reported
        // early.
        r.h.advance(1999ms);
        EXPECT_EQ(r.h.lastRegistration(), registered);
        r.h.advance(1ms);
        EXPECT_EQ(r.h.registrations(), (std::vector{registering, registered, off}));
        r.h.advance(1h);
        EXPECT_EQ(r.h.registrations().size(), 3u);
    }
    // Challenged: answered with credentials, still with expiry 0.
    {
        Registration r;
        r.registerFully();
        r.h.client->unregister();
        auto last = r.next();
        // The authenticated request has to repeat the expiry of 0, because the usual 300 would
        // register the phone again.
        auto authenticated = r.challenge(last, "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\"");
        EXPECT_EQ(authenticated.message.header("expires"), "0");
        EXPECT_TRUE(authenticated.message.header("authorization"));
        r.answer(authenticated, 200, "OK");
        EXPECT_EQ(r.h.registrations(), (std::vector{registering, registered, off}));
    }
    // Never registered: off at once, nothing sent.
    {
        Registration r;
        r.h.client->unregister();
        // No answer has to be waited for, so running what is due is enough to get the report.
        r.h.run();
        EXPECT_EQ(r.h.registrations(), std::vector{off});
        EXPECT_FALSE(r.registrar.poll());
        EXPECT_TRUE(r.h.client->logEntries().empty());
    }
}

TEST(SIPRegistration, ANewRegistrationStartsOverAndIgnoresTheOldOne)
{
    Registration r;
    auto first = r.start();
    // The first registration is still unanswered here. From now on the client address points to
    // the new socket, so what deliver() sends arrives there.
    auto second = r.start();
    EXPECT_NE(second.message.header("call-id"), first.message.header("call-id"));
    EXPECT_NE(second.from.port, first.from.port) << "a fresh socket";
    EXPECT_EQ(second.message.header("cseq"), "1 REGISTER");
    // The old socket is closed; an answer with the old Call-ID on the new socket is dropped.
    r.deliver(r.registrar, SIPTestPeer::response(first.message, 200, "OK", {}));
    // Each start reports registering once, and the old answer must add nothing, although it comes
    // from the right host and port.
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, registering}));
    r.answer(second, 200, "OK");
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, registering, registered}));
}

TEST(SIPRegistration, OnlyTheRegistrarMayTalkToTheClient)
{
    Registration r;
    auto first = r.start();
    // Another loopback address stands for another host, so the client can tell the sender by its
    // address on a single machine.
    SIPTestPeer stranger("127.0.0.2");
    const IPv4Address client = first.from;
    const std::string options = "OPTIONS sip:alice@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.2;branch=z9hG4bKx\r\nFrom: <sip:x@y>;tag=1\r\n"
                                "To: <sip:alice@127.0.0.1>\r\nCall-ID: o1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n";

    // A forged answer to our REGISTER from another host changes nothing; a request from
    // there is not answered. Both are logged as dropped.
    stranger.send(SIPTestPeer::response(first.message, 200, "OK", {}), client);
    stranger.send(options, client);
    // The same request from the registrar's host (any port) is answered, which also shows
    // that the stranger's datagrams were handled before.
    SIPTestPeer registrarOtherPort("127.0.0.1");
    registrarOtherPort.send(options, client);
    auto answered = r.h.receive(registrarOtherPort);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->message.startLine(), "SIP/2.0 200 OK");
    // The client has handled the later request by now, so an answer to the stranger would already
    // have been sent.
    EXPECT_FALSE(stranger.poll());
    EXPECT_EQ(r.h.registrations(), std::vector{registering});

    // An answer from the registrar's host but another port than the one we sent to is
    // not the registrar's answer either.
    r.deliver(registrarOtherPort, SIPTestPeer::response(first.message, 200, "OK", {}));
    EXPECT_EQ(r.h.registrations(), std::vector{registering});

    const auto entries = r.h.client->logEntries();
    int dropped = 0;
    for (const auto& entry : entries) {
        // The stranger's port is part of the text searched for, so datagrams dropped from other
        // senders are not counted.
        if (entry.summary.find("verworfen: fremder Absender 127.0.0.2:" + std::to_string(stranger.port())) != std::string::npos)
            ++dropped;
    }
    // The two are the forged 200 and the OPTIONS request.
    EXPECT_EQ(dropped, 2);

    // The real answer still has to register the phone, which shows that the forged ones did not
    // use up the pending request.
    r.answer(first, 200, "OK");
    EXPECT_EQ(r.h.registrations(), (std::vector{registering, registered}));
}

TEST(SIPRegistration, RequestsOutsideAnyCallGetTheStandardAnswers)
{
    Registration r;
    r.registerFully();
    // BYE, CANCEL and UPDATE need an existing call and get a 481 without one. OPTIONS, NOTIFY and
    // INFO are accepted even so, and the two remaining methods are refused as not implemented.
    struct Case {
        std::string method;
        std::string status;
    } cases[] = {{"OPTIONS", "SIP/2.0 200 OK"}, {"BYE", "SIP/2.0 481 Call/Transaction Does Not Exist"},
                 {"CANCEL", "SIP/2.0 481 Call/Transaction Does Not Exist"}, {"NOTIFY", "SIP/2.0 200 OK"},
                 {"INFO", "SIP/2.0 200 OK"}, {"UPDATE", "SIP/2.0 481 Call/Transaction Does Not Exist"},
                 {"MESSAGE", "SIP/2.0 501 Not Implemented"}, {"SUBSCRIBE", "SIP/2.0 501 Not Implemented"}};
    for (const Case& c : cases) {
        // The branch contains the method, so each request is a new transaction and not a resend of
        // the one before. The Call-ID matches no call.
        r.registrar.send(c.method + " sip:alice@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(r.registrar.port())
                             + ";branch=z9hG4bK" + c.method + "\r\nFrom: <sip:x@y>;tag=1\r\nTo: <sip:alice@127.0.0.1>\r\nCall-ID: unknown\r\nCSeq: 5 "
                             + c.method + "\r\nContent-Length: 0\r\n\r\n",
                         r.client);
        auto answer = r.h.receive(r.registrar);
        ASSERT_TRUE(answer) << c.method;
        EXPECT_EQ(answer->message.startLine(), c.status);
        EXPECT_EQ(answer->message.header("cseq"), "5 " + c.method);
        // The To line comes back unchanged, without a tag, and no Contact is offered, since none
        // of these answers sets up a dialog.
        EXPECT_EQ(answer->message.header("to"), "<sip:alice@127.0.0.1>");
        EXPECT_FALSE(answer->message.header("contact"));
    }
}

} // namespace sip_client_registration_test
} // namespace rz
