// The frame every SIP feature runs in: message text, the SIP log, identifiers, timers,
// event delivery, route arbitration and the account check before anything is sent.

#include "SIPClientHarness.h"

#include "platform/engine/AsioQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <set>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace rz {
namespace sip_client_core_test {

using test::SIPClientHarness;
using test::SIPTestPeer;

std::string describe(const SIPEvent& event)
{
    std::ostringstream out;
    out << event;
    return out.str();
}

// A text that does not parse is reported as a failure, and a minimal request is returned in its
// place. The test can then go on without dereferencing an empty optional.
SIPMessage parsed(const std::string& text)
{
    auto message = SIPMessage::parse(text);
    EXPECT_TRUE(message) << text;
    return message.value_or(*SIPMessage::parse("OPTIONS sip:x SIP/2.0\r\n\r\n"));
}

TEST(SIPClientMessages, BuildEndsHeadersWithContentLengthCountingUTF8Bytes)
{
    SIPWriter in;
    // Even without a body the length line is written, followed by the empty line that ends the
    // headers.
    EXPECT_EQ(in.build("OPTIONS sip:a SIP/2.0", {}, ""), "OPTIONS sip:a SIP/2.0\r\nContent-Length: 0\r\n\r\n");
    // The two umlauts take two bytes each in UTF-8, hence a length of 4 and not 2. Counting
    // characters would make the receiver cut the body short.
    EXPECT_EQ(in.build("MESSAGE sip:a SIP/2.0", {"Max-Forwards: 70", "Content-Type: text/plain"}, "\u00E4\u00F6"),
              "MESSAGE sip:a SIP/2.0\r\nMax-Forwards: 70\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n\u00E4\u00F6");
}

TEST(SIPClientMessages, SharedHeaderLinesCarryOurAddressAndTheAccount)
{
    SIPWriter in;
    in.localIP = "192.168.178.20";
    in.localPort = 50622;
    EXPECT_EQ(in.via("z9hG4bKabc"), "Via: SIP/2.0/UDP 192.168.178.20:50622;branch=z9hG4bKabc;rport");
    // Without an account the names are empty rather than missing.
    EXPECT_EQ(in.fromHeader("t1"), "<sip:@>;tag=t1");

    SIPConfig config;
    config.username = "620";
    config.domain = "fritz.box";
    config.displayName = "Empfang \"vorne\"";
    in.account = config;
    // The quotes inside the name are removed, as they would end the quoted string too early.
    EXPECT_EQ(in.fromHeader("t1"), "\"Empfang vorne\" <sip:620@fritz.box>;tag=t1");
    // Nothing remains of this name once its quotes are dropped, so the header has to leave the
    // name out altogether and not write an empty pair of quotes.
    config.displayName = "\"\"";
    in.account = config;
    EXPECT_EQ(in.fromHeader("t2"), "<sip:620@fritz.box>;tag=t2");
    // The Contact names the local address and port where the client can be reached, while the From
    // names the domain of the account.
    EXPECT_EQ(in.contactHeader(), "Contact: <sip:620@192.168.178.20:50622>");
}

TEST(SIPClientMessages, ResponsesEchoTheRequestAndCopyRecordRouteOnlyForDialogAnswers)
{
    SIPWriter in;
    in.localIP = "10.0.0.5";
    in.localPort = 5062;
    SIPConfig config;
    config.username = "620";
    config.domain = "fritz.box";
    in.account = config;

    // Two Via and two Record-Route lines make the order and the number of the copied headers
    // visible. Max-Forwards is included to show that a response does not echo everything.
    const auto request = [](const std::string& method, const std::string& to) {
        return parsed(method + " sip:620@10.0.0.5 SIP/2.0\r\nVia: SIP/2.0/UDP 10.0.0.1;branch=z9hG4bK1\r\nVia: SIP/2.0/UDP 10.0.0.9;branch=z9hG4bK2\r\n"
                      "Record-Route: <sip:10.0.0.1;lr>\r\nRecord-Route: <sip:10.0.0.2;lr>\r\nFrom: <sip:1@fritz.box>;tag=f\r\nTo: " + to
                      + "\r\nCall-ID: c1\r\nCSeq: 7 " + method + "\r\nMax-Forwards: 70\r\n\r\n");
    };
    // Record-Route is copied where the answer can set up or refresh a dialog: 180 and 200 to
    // INVITE, and 200 to UPDATE. The provisional 100, the refusal 486 and the answer to BYE go
    // without it.
    struct Case {
        std::string method;
        int code;
        bool recordRoute;
    } cases[] = {{"INVITE", 180, true}, {"INVITE", 200, true}, {"INVITE", 100, false}, {"INVITE", 486, false},
                 {"UPDATE", 200, true}, {"BYE", 200, false}};
    for (const Case& c : cases) {
        const std::string text = in.response(request(c.method, "<sip:620@fritz.box>"), c.code, "Reason", std::string("ourtag"));
        auto response = parsed(text);
        EXPECT_EQ(response.allHeaders("record-route").size(), c.recordRoute ? 2u : 0u) << c.method << " " << c.code;
        // The order of the Via lines must survive, since a response travels back through the hops
        // they list, from the topmost down.
        EXPECT_EQ(response.allHeaders("via"), (std::vector<std::string>{"SIP/2.0/UDP 10.0.0.1;branch=z9hG4bK1", "SIP/2.0/UDP 10.0.0.9;branch=z9hG4bK2"}));
        EXPECT_EQ(response.header("to"), "<sip:620@fritz.box>;tag=ourtag");
        EXPECT_EQ(response.header("cseq"), "7 " + c.method);
        EXPECT_FALSE(response.header("max-forwards"));
        // A Contact appears only when the caller of response() asks for it, as the call further
        // down does.
        EXPECT_FALSE(response.header("contact"));
    }

    // A To that already has a tag keeps it; Contact, extra lines and a body when asked.
    const std::string text = in.response(request("INVITE", "<sip:620@fritz.box>;tag=old"), 200, "OK", std::string("new"), "v=0\r\n", true,
                                              {"Supported: replaces"});
    // Here the tag "new" is passed in as well, but a tag already in the To identifies an existing
    // dialog and must win.
    EXPECT_NE(text.find("\r\nTo: <sip:620@fritz.box>;tag=old\r\n"), std::string::npos) << text;
    // Compared as one block, which also fixes the order: the extra line comes after User-Agent and
    // before the content headers. The body "v=0" with its line end counts 5 bytes.
    EXPECT_NE(text.find("\r\nContact: <sip:620@10.0.0.5:5062>\r\nAllow: INVITE, ACK, CANCEL, BYE, OPTIONS, INFO, NOTIFY, UPDATE\r\n"
                        "User-Agent: ReziziRiza/1.0\r\nSupported: replaces\r\nContent-Type: application/sdp\r\nContent-Length: 5\r\n\r\nv=0\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(text.starts_with("SIP/2.0 200 OK\r\n"));
}

TEST(SIPClientMessages, RandomIdentifiersComeFromTheSecureSourceAsLowercaseLettersAndDigits)
{
    // No random source given: the production one.
    SIPClientHarness h(0, SIPClient::Environment{.random = systemRandom()});
    auto& in = h.internals().core();
    std::set<std::string> seen;
    // With 36 possible characters in 16 places, a repeat among 200 identifiers is practically
    // impossible, so a duplicate means that the source is broken.
    for (int i = 0; i < 200; ++i) {
        const std::string id = in.randomID(16);
        ASSERT_EQ(id.size(), 16u);
        EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(in.randomID(10).size(), 10u);
}

TEST(SIPClientLog, SentMessagesAreLoggedWithTheirSummaryAndNothingWithoutASocket)
{
    SIPClientHarness h;
    auto& in = h.internals().core();
    // Before the registration there is no socket, so this message is not sent and must not appear
    // in the log as if it had been.
    in.send("OPTIONS sip:x SIP/2.0\r\nContent-Length: 0\r\n\r\n");
    EXPECT_TRUE(h.client->logEntries().empty());

    // A registration gives the client its socket.
    SIPTestPeer registrar;
    h.client->registerAccount(SIPClientHarness::account(registrar));
    // Waits for the REGISTER to arrive, which proves that the socket exists before the next two
    // messages are sent.
    ASSERT_TRUE(h.receive(registrar));
    in.send("SIP/2.0 200 OK\r\nVia: x\r\nCSeq: 2 BYE\r\nContent-Length: 0\r\n\r\n");
    in.send("INVITE sip:1@x SIP/2.0\r\nCSeq: 3 INVITE\r\nContent-Length: 0\r\n\r\n");
    const auto entries = h.client->logEntries();
    // The REGISTER and the two messages sent after it; the one from before the socket is absent.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].summary, "REGISTER");
    // A response is summed up by its status and the method from its CSeq, as the status alone
    // would not tell what was answered. A request needs just its method.
    EXPECT_EQ(entries[1].summary, "200 OK \u00B7 BYE");
    EXPECT_EQ(entries[2].summary, "INVITE");
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.outgoing);
        EXPECT_EQ(entry.id.size(), 36u);
        // Line ends are stored in the log as a plain newline, without the carriage return of the
        // wire format.
        EXPECT_EQ(entry.text.find('\r'), std::string::npos);
    }
    EXPECT_NE(entries[0].id, entries[1].id);
    // Two messages are taken here to show that the logged ones really reached the registrar.
    ASSERT_TRUE(registrar.take());
    ASSERT_TRUE(registrar.take());
}

TEST(SIPClientLog, KeepsTheNewest300WithCredentialsMasked)
{
    SIPLog in(std::make_shared<SeededRandom>(1));
    // One message more than the log holds, so that exactly the first must be dropped and the list
    // runs from 2 to 301.
    for (int i = 1; i <= 301; ++i) {
        in.add("REGISTER sip:fritz.box SIP/2.0\r\nCSeq: " + std::to_string(i)
                   + " REGISTER\r\nAuthorization: Digest username=\"620\", response=\"0123456789abcdef0123456789abcdef\"\r\n\r\n",
               "REGISTER " + std::to_string(i), true);
    }
    const auto entries = in.entries();
    ASSERT_EQ(entries.size(), 300u);
    EXPECT_EQ(entries.front().summary, "REGISTER 2");
    EXPECT_EQ(entries.back().summary, "REGISTER 301");
    // Everything after the word Digest is replaced, the user name included, while the other
    // headers stay readable.
    EXPECT_EQ(entries.back().text,
              "REGISTER sip:fritz.box SIP/2.0\nCSeq: 301 REGISTER\nAuthorization: Digest (Anmeldedaten ausgeblendet)\n\n");
}

TEST(SIPClientLog, ClearingWhileMessagesAreLoggedLosesNoLaterEntry)
{
    // Real threads: the SIP queue logs while this thread clears the log.
    auto client = SIPClient::create([](const SIPEvent&) {}, {.mainThread = [](std::function<void()>) {}});
    SIPCore& in = SIPClientTestPeer(*client).core();
    constexpr int total = 2000;
    // The tail of 100 is smaller than the 300 entries that the log keeps, so its limit cannot
    // remove any of the entries the test insists on.
    constexpr int tail = 100;
    std::atomic<int> logged = 0;
    // Posts one job per message to the SIP queue. The number is captured by value because the loop
    // has moved on when the job runs; the counter and the core are captured by reference and must
    // outlive the jobs.
    auto logFrom = [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            in.post([i, &logged, &in] {
                in.log.add("OPTIONS sip:x SIP/2.0\r\n\r\n", std::to_string(i), false);
                // Counted after the entry is added, so a count of 1900 means that those 1900
                // additions are complete.
                ++logged;
            });
        }
    };
    // Clear while the first messages are being logged; the tail is only logged after the
    // last clear, so it must survive whole whatever the scheduling.
    logFrom(1, total - tail);
    // Clears at least once and goes on until the first 1900 messages are logged. No clear happens
    // after this loop, which is what the guarantee for the tail rests on.
    do {
        client->setLogEntries({});
        std::this_thread::yield();
    } while (logged < total - tail);
    logFrom(total - tail + 1, total);
    // A deadline in real time, so that a stuck queue fails the test and does not hang it.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (logged < total && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(logged, total);
    const auto entries = client->logEntries();
    // Whatever the last clear removed, everything after it is there, in order, ending last.
    ASSERT_GE(entries.size(), std::size_t(tail));
    // The jobs run in the order they were posted, so number 2000 must be the last.
    EXPECT_EQ(entries.back().summary, std::to_string(total));
    // Neighbouring numbers must differ by exactly one. This catches a lost, doubled or reordered
    // entry without knowing where the last clear cut the list.
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_EQ(std::stoi(entries[i].summary), std::stoi(entries[i - 1].summary) + 1);
}

TEST(SIPClientEvents, ArriveOnTheMainThreadInEmissionOrder)
{
    // Production queues: the SIP queue and a stand-in main thread are different threads.
    auto mainThread = std::make_shared<AsioQueue>("test.main");
    // Guards the list and the flag, which the main thread writes and the test thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> received;
    bool onSIPQueue = false;
    // Filled in after the client exists, because the queue is obtained from it. The handler reads
    // it, so it must be set before the first event is emitted.
    std::shared_ptr<SerialQueue> sipQueue;
    auto client = SIPClient::create(
        [&](const SIPEvent& event) {
            std::lock_guard guard(mutex);
            // Once true the flag stays true, so a single event on the wrong thread is enough to
            // fail the check at the end.
            onSIPQueue = onSIPQueue || sipQueue->isCurrent() || !mainThread->isCurrent();
            if (auto message = event.as<SIPEvent::Message>())
                received.push_back(message->text);
            else
                received.push_back(describe(event));
            changed.notify_all();
        },
        {.mainThread = [mainThread](std::function<void()> work) { mainThread->post(std::move(work)); }});
    sipQueue = SIPClientTestPeer(*client).queue();

    SIPCore& core = SIPClientTestPeer(*client).core();
    // The messages are emitted on the SIP queue itself, and the registration follows from the test
    // thread. Events from both must still come out in one order.
    core.post([&core] {
        for (int i = 0; i < 100; ++i)
            core.emit(SIPEvent::message(std::to_string(i)));
    });
    SIPConfig unknown;
    unknown.username = "620";
    // The top-level domain .invalid is reserved and never resolves, so the registration fails at
    // the name lookup.
    unknown.domain = "no-such-host.invalid";
    client->registerAccount(unknown);

    std::unique_lock lock(mutex);
    // 100 messages plus the two states of the registration, registering and failed. Waiting
    // releases the mutex, without which the handler could not add anything.
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return received.size() == 102; })) << received.size();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(received[static_cast<std::size_t>(i)], std::to_string(i));
    EXPECT_EQ(received[100], "registration(registering)");
    EXPECT_EQ(received[101],
              "registration(failed(\"Die Adresse \u201Eno-such-host.invalid\u201C wurde nicht gefunden. Ist der Computer im FRITZ!Box-Netz?\"))");
    EXPECT_FALSE(onSIPQueue);
}

TEST(SIPClientTimers, FireOnTheQueueAtTheirTimeAndNotAfterCancelOrRelease)
{
    SIPClientHarness h;
    auto& in = h.internals().core();
    std::vector<std::string> fired;
    // The returned handles are kept for the length of the test, and one of them is used to cancel
    // its timer.
    auto once = in.after(1.5s, [&] { fired.push_back("once"); });
    auto cancelled = in.after(1s, [&] { fired.push_back("cancelled"); });
    auto early = in.after(500ms, [&] { fired.push_back("early"); });
    cancelled->cancel();
    // At 1499 ms the timer for 500 ms is due, the one for 1 s is cancelled and the one for 1.5 s
    // lacks a single millisecond.
    h.advance(1499ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"early"}));
    h.advance(1ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "once"}));
    // Another full period passes without a second "once", so a timer does not repeat.
    h.advance(1500ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "once"}));

    // Garbage durations neither overflow the clock nor spin.
    auto far = in.after(SIPCore::Seconds(1e300), [&] { fired.push_back("far"); });
    // A negative delay counts as already due: it fires on the next run without the clock moving.
    auto now = in.after(SIPCore::Seconds(-5), [&] { fired.push_back("now"); });
    h.run();
    // Being last in the list also shows that "far" did not fire. A huge delay that overflowed
    // could have ended up in the past.
    EXPECT_EQ(fired.back(), "now");

    // A timer whose client is gone does nothing.
    in.after(1s, [&] { fired.push_back("orphan"); });
    // The core belongs to the client, so the reference taken at the top must not be used after
    // this. The harness itself can still move the clock.
    h.client.reset();
    h.advance(2s);
    EXPECT_EQ(fired.back(), "now");
}

// An arbiter that answers when the test says so.
class ScriptedArbiter : public AudioRoutingArbiter {
public:
    // Keeps the completion and does not answer, so a test can look at the state in between and
    // pick the moment and the thread of the answer. The size of the list tells how often the
    // client asked.
    void beginArbitration(Completion completion) override { pending.push_back(std::move(completion)); }
    // Counted so that the tests can match each successful request with one release.
    void leaveArbitration() override { ++leaves; }
    std::vector<Completion> pending;
    int leaves = 0;
};

TEST(SIPClientRouting, ArbitrationStatusFollowsTheArbitersAnswer)
{
    // The first two rows are granted and differ in whether the headphones were taken over; the
    // third carries an error, which makes switching unavailable.
    struct Case {
        bool changed;
        std::optional<std::string> error;
        std::string status;
    } cases[] = {{false, std::nullopt, "AN"}, {true, std::nullopt, "AN – Kopfhörer übernommen"}, {false, "busy", "nicht verfügbar"}};
    for (const Case& c : cases) {
        auto arbiter = std::make_shared<ScriptedArbiter>();
        SIPClientHarness h(1, {.arbiter = arbiter});
        auto& in = h.internals().diagnostics();
        EXPECT_EQ(in.switching(), "AUS");
        in.beginRoutingArbitration();
        // A second request while the first is still open must not reach the arbiter again.
        in.beginRoutingArbitration();
        ASSERT_EQ(arbiter->pending.size(), 1u) << "asked once";
        EXPECT_EQ(in.switching(), "wird angefordert …");
        // The answer may come on any thread; it takes effect on the SIP queue.
        std::thread([&] { arbiter->pending[0](c.changed, c.error); }).join();
        // The thread has already been joined here, yet the status is the old one. The answer is
        // merely queued and takes effect when the queue runs in the next line, which keeps the
        // state on one thread.
        EXPECT_EQ(in.switching(), "wird angefordert …");
        h.run();
        EXPECT_EQ(in.switching(), c.status);
        in.endRoutingArbitration();
        EXPECT_EQ(in.switching(), "AUS");
        EXPECT_EQ(arbiter->leaves, 1);
    }
}

TEST(SIPClientRouting, LateAnswersAndUnmatchedEndsChangeNothing)
{
    auto arbiter = std::make_shared<ScriptedArbiter>();
    SIPClientHarness h(1, {.arbiter = arbiter});
    auto& in = h.internals().diagnostics();
    // Nothing was begun, so the arbiter must not be told to leave something it never granted.
    in.endRoutingArbitration();
    EXPECT_EQ(arbiter->leaves, 0);
    EXPECT_EQ(in.switching(), "AUS");

    in.beginRoutingArbitration();
    in.endRoutingArbitration();
    // The completion is still held by the test although the request has ended. The client has to
    // recognise the answer as outdated, or the status would jump back to on.
    arbiter->pending[0](true, std::nullopt);
    h.run();
    EXPECT_EQ(in.switching(), "AUS");
}

TEST(SIPClientRouting, ThisSystemHasNoArbiterSoSwitchingIsNotAvailable)
{
    SIPClientHarness h;
    auto& in = h.internals().diagnostics();
    // With no arbiter given to the harness the request is still answered, with a status that says
    // so, and ending it returns to off as usual.
    in.beginRoutingArbitration();
    h.run();
    EXPECT_EQ(in.switching(), "nicht verfügbar");
    in.endRoutingArbitration();
    EXPECT_EQ(in.switching(), "AUS");
}

TEST(SIPClientAccount, FieldsThatCouldBreakAHeaderLineAreRefusedBeforeAnythingIsSent)
{
    // Shared by all cases, so the check after the loop covers every one of them: no datagram may
    // have arrived.
    SIPTestPeer registrar;
    // Each row spoils one field of an otherwise valid account. The expected text names that field,
    // and for the display name it does not mention quotes, because those are allowed there.
    struct Case {
        std::function<void(SIPConfig&)> damage;
        std::string message;
    } cases[] = {
        {[](SIPConfig& c) { c.username = "620\r\nX-Evil: 1"; },
         "\u201EBenutzername\u201C darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten."},
        {[](SIPConfig& c) { c.username = "62\"0"; },
         "\u201EBenutzername\u201C darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten."},
        {[](SIPConfig& c) { c.authName = "a\"b"; },
         "\u201EAuthentifizierungsname\u201C darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten."},
        {[](SIPConfig& c) { c.domain += "\n"; },
         "\u201ERegistrar\u201C darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten."},
        {[](SIPConfig& c) { c.displayName = "B\u00FCro\rX"; }, "\u201EAnzeigename\u201C darf keine Zeilenumbrüche oder Steuerzeichen enthalten."},
        {[](SIPConfig& c) { c.port = 0; }, "Der Port des Registrars muss zwischen 1 und 65535 liegen."},
    };
    for (const Case& c : cases) {
        SIPClientHarness h;
        SIPConfig config = SIPClientHarness::account(registrar);
        c.damage(config);
        h.client->registerAccount(config);
        h.run();
        // The client first reports that it is registering and then the failure, so a refused field
        // looks to a listener like any other failed registration.
        EXPECT_EQ(h.registrations(), (std::vector{RegistrationStatus::registering(), RegistrationStatus::failed(c.message)})) << config;
        EXPECT_TRUE(h.client->logEntries().empty());
        // Unregistering afterwards has nothing to take down.
        h.client->unregister();
        h.run();
        // Even after a refused registration the final state is off and not the old failure.
        EXPECT_EQ(h.lastRegistration(), RegistrationStatus::off());
    }
    EXPECT_FALSE(registrar.poll());

    // Quotes in the display name are fine (they are dropped from From), as is anything in
    // the password, which only enters the digest.
    SIPClientHarness h;
    SIPConfig config = SIPClientHarness::account(registrar, "alice", "pa\"ss\nword");
    config.displayName = "\"Chef\"";
    h.client->registerAccount(config);
    auto sent = h.receive(registrar);
    ASSERT_TRUE(sent);
    // A position of 0 means that the header begins with this text. The tag is random, so the
    // comparison stops in front of it. The quotes seen here are those the client puts around the
    // name.
    EXPECT_EQ(sent->message.header("from").value_or("").find("\"Chef\" <sip:alice@127.0.0.1>;tag="), 0u);
}

TEST(SIPClientAccount, PrintingAConfigNeverShowsThePassword)
{
    SIPConfig config;
    config.username = "620";
    config.password = "geheim123";
    std::ostringstream out;
    out << config;
    const std::string printed = out.str();
    // The user name must still be printed, so an empty output would not pass as hiding the
    // password.
    EXPECT_EQ(printed.find("geheim123"), std::string::npos);
    EXPECT_NE(printed.find("620"), std::string::npos);
}

} // namespace sip_client_core_test
} // namespace rz
