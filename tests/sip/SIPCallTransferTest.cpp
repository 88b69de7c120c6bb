// Passing a caller on, against a router the test scripts, in virtual time: a ringing or
// waiting call redirected with 302, and a connected call transferred blindly with REFER,
// followed by the router's NOTIFY reports, its refusals and the time limit.

#include "SIPCallRig.h"

#include "media/net/NetUtil.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_transfer_test {

using test::headerNames;
using test::SIPCallRig;
using test::tagOf;
using Received = SIPCallRig::Received;
using Slot = SIPClientTestPeer::Slot;

// Ends the failure texts of a transfer, since the conversation continues; the leading space joins
// it to the sentence before.
const char* const goesOn = " Das Gespräch läuft bei dir weiter.";

std::string notify(SIPCallRig& r, const std::string& callID, std::int64_t cseq, const std::string& fragment)
{
    // The state stays "active" even for a final report, so in these tests only the fragment's
    // status line tells the outcome.
    std::string text = r.request("NOTIFY", callID, cseq, {"Event: refer", "Subscription-State: active;expires=60"});
    // A message fragment instead of SDP.
    const std::string head = text.substr(0, text.find("Content-Length:"));
    // The length is counted anew from the fragment: "SIP/2.0 100 Trying" with its line end gives
    // 20. The cut works because request() without a body writes no Content-Type and puts
    // Content-Length last.
    return head + "Content-Type: message/sipfrag;version=2.0\r\nContent-Length: " + std::to_string(fragment.size()) + "\r\n\r\n" + fragment;
}

TEST(SIPRedirect, ARingingCallIsRedirectedWithoutAnEvent)
{
    SIPCallRig r;
    const std::string invite = r.ring();
    r.h.events.clear();
    // Unlike a malformed number, an empty one is ignored without a message event; the check for no
    // events further down covers this call too.
    r.h.client->forwardRinging("");
    r.h.run();
    EXPECT_TRUE(r.quiet()) << "an empty number does nothing";

    r.h.client->forwardRinging("01701234567");
    const Received moved = r.next();
    EXPECT_EQ(moved.message.startLine(), "SIP/2.0 302 Moved Temporarily");
    EXPECT_EQ(moved.message.header("contact"), "<sip:01701234567@127.0.0.1>");
    EXPECT_EQ(tagOf(moved).size(), 10u);
    EXPECT_TRUE(moved.message.body().empty());
    // The comparison covers the order of the headers as well, and shows that no Content-Type is
    // sent without a body.
    EXPECT_EQ(headerNames(moved.message),
              (std::vector<std::string>{"via", "from", "to", "call-id", "cseq", "allow", "user-agent", "contact", "content-length"}));
    EXPECT_TRUE(r.h.events.empty()) << "the owner asked for it";
    EXPECT_FALSE(r.h.client->diagnostics());
    // A copy of the INVITE gets the same redirect.
    r.deliver(invite);
    // Comparing the full text means the To tag must be the same too, so the client has to repeat
    // its stored answer rather than build a new one.
    EXPECT_EQ(r.next().text, moved.text);
}

TEST(SIPRedirect, AWaitingCallIsRedirectedAndTheCurrentCallGoesOn)
{
    SIPCallRig r;
    // Five seconds is less than the ten the test later lets pass, so a waiting timer left running
    // would show up as another message or event.
    r.h.client->setCallWaitingSeconds(5);
    r.connectIncoming();
    // The second caller needs its own Call-ID, since the first call is still connected under the
    // default one.
    r.deliver(r.invite("wait@fritz.box", 1, r.sdp(), "\"Bert\" <sip:0409876543@fritz.box>;tag=b"));
    r.next();
    r.next();
    r.h.events.clear();
    r.h.client->forwardWaiting("0301111111");
    const Received moved = r.next();
    EXPECT_EQ(moved.message.startLine(), "SIP/2.0 302 Moved Temporarily");
    EXPECT_EQ(moved.message.header("call-id"), "wait@fritz.box");
    EXPECT_EQ(moved.message.header("contact"), "<sip:0301111111@127.0.0.1>");
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::waitingEnded("0409876543", "Bert", false)});
    // The ACK carries the tag from the 302, which ends the exchange, so no repeat of the 302
    // disturbs the check for quiet.
    r.deliver(r.request("ACK", "wait@fritz.box", 1, {"To: " + moved.message.header("to").value_or("")}));
    // The waiting time no longer runs.
    r.h.advance(10s);
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.eventCount(), 1u);
    // Diagnostics are still there, so the connected call outlived the redirect of the waiting one.
    EXPECT_TRUE(r.h.client->diagnostics());
}

TEST(SIPRedirect, ATargetThatIsNoDialStringNeverReachesAHeader)
{
    // Each target holds something a dial string may not: characters that would close the URI, a
    // line break that would begin a new header, a full SIP address, a space, or a percent sign.
    for (const std::string target : {"0301>;x=1", "030\r\nVia: evil", "sip:030@evil", "030 123", "%2"}) {
        // Printing the target escapes its line break, so the trace stays on one line.
        SCOPED_TRACE(testing::PrintToString(target));
        SIPCallRig r;
        r.ring();
        r.h.events.clear();
        r.h.client->forwardRinging(target);
        r.h.run();
        EXPECT_TRUE(r.quiet());
        EXPECT_EQ(r.h.events, std::vector{SIPEvent::message(
                                  "An diese Nummer kann nicht weitergeleitet werden. Erlaubt sind nur Ziffern, „*“, „#“ und „+“.")});
        EXPECT_TRUE(r.h.client->diagnostics()) << "the call rings on";

        // The same call is now answered, so that transferCall() gets the same targets as
        // forwardRinging(); its refusal comes as transferFailed instead of a message.
        r.h.client->answer();
        r.next();
        r.h.events.clear();
        r.h.client->transferCall(target);
        r.h.run();
        EXPECT_TRUE(r.quiet());
        EXPECT_EQ(r.h.events, std::vector{SIPEvent::transferFailed(
                                  "An diese Nummer kann nicht vermittelt werden. Erlaubt sind nur Ziffern, „*“, „#“ und „+“." + std::string(goesOn))});
    }
}

// A connected call we placed, and our REFER to pass it on to 0307654321.
struct Transfer {
    Transfer()
    {
        const Received ok = r.connectOutgoing();
        callID = ok.message.header("call-id").value_or("");
        // Clearing here, after connecting but before the transfer, leaves the announcement as the
        // first event that tests see.
        r.h.events.clear();
        r.h.client->transferCall("0307654321");
        refer = r.next();
    }
    // The router reports the target's state; the 200 OK for the NOTIFY is read.
    void report(std::int64_t cseq, const std::string& fragment, const std::string& about = {})
    {
        // With another Call-ID in `about`, request() finds no dialog and falls back to its default
        // parties, so the report belongs to no call of the client.
        r.deliver(notify(r, about.empty() ? callID : about, cseq, fragment));
        // Reading the 200 here means that a later quiet() or next() sees only what the client
        // sends because of the report.
        const Received ok = r.next();
        EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
        EXPECT_EQ(ok.message.header("cseq"), std::to_string(cseq) + " NOTIFY");
    }

    SIPCallRig r;
    std::string callID;
    Received refer;
};

TEST(SIPTransfer, TheCallEndsOnceTheRouterReportsTheTargetsAnswer)
{
    Transfer t;
    SIPCallRig& r = t.r;
    const SIPMessage& m = t.refer.message;
    // The request goes to the Contact that connectOutgoing() put in its 200 OK, not to the
    // number's address at the domain.
    EXPECT_EQ(m.startLine(), "REFER sip:0301234567@127.0.0.1:" + std::to_string(r.router.port()) + " SIP/2.0");
    EXPECT_EQ(headerNames(m), (std::vector<std::string>{"via", "max-forwards", "from", "to", "call-id", "cseq", "contact", "refer-to",
                                                        "referred-by", "user-agent", "content-length"}));
    // The client numbers its requests in the dialog in sequence: 2 for the REFER, then 3 for the
    // BYE below. The router's NOTIFYs count separately from 1.
    EXPECT_EQ(m.header("cseq"), "2 REFER");
    EXPECT_EQ(m.header("refer-to"), "<sip:0307654321@127.0.0.1>");
    EXPECT_EQ(m.header("referred-by"), "<sip:alice@127.0.0.1>");
    // The tag the client learned from the router's 200 OK; without it the REFER would not belong
    // to the connected call.
    EXPECT_EQ(SIPMessage::parameter("tag", m.header("to").value_or("")), "peer1");
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::announcementPhase("Wird vermittelt …")});

    r.respond(t.refer, 202, "Accepted");
    t.report(1, "SIP/2.0 100 Trying\r\n");
    t.report(2, "SIP/2.0 180 Ringing\r\n");
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.eventCount(), 1u) << "progress changes nothing";
    EXPECT_TRUE(r.h.client->diagnostics()) << "the conversation goes on meanwhile";
    // Blank lines before the status line are skipped, so this still counts as success and makes
    // the client send its BYE.
    t.report(3, "\r\n\r\nSIP/2.0 200 OK\r\n");
    const Received bye = r.next();
    EXPECT_EQ(bye.message.startLine().substr(0, 4), "BYE ");
    EXPECT_EQ(bye.message.header("cseq"), "3 BYE");
    EXPECT_EQ(r.h.events.back(), SIPEvent::callEnded(std::nullopt));
    EXPECT_FALSE(r.h.client->diagnostics());
}

TEST(SIPTransfer, AFailedTransferLeavesTheCallGoingOn)
{
    // Each case drives a fresh transfer to its failure; `text` is the reason alone, and the shared
    // ending is added when comparing.
    const struct {
        const char* name;
        std::function<void(Transfer&)> fail;
        std::string text;
    } cases[] = {
        {"the target is busy", [](Transfer& t) { t.r.respond(t.refer, 202, "Accepted"); t.report(1, "SIP/2.0 486 Busy Here\r\n"); },
         "Die Zielnummer hat nicht angenommen (486)."},
        {"the router refuses", [](Transfer& t) { t.r.respond(t.refer, 403, "Forbidden"); }, "Die FRITZ!Box hat das Vermitteln abgelehnt (403)."},
        {"a challenge twice",
         [](Transfer& t) {
             // The first challenge is answered by the same REFER with credentials and the next
             // CSeq, 3 instead of 2.
             t.r.respond(t.refer, 407, "Proxy Authentication Required", {"Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"a\""});
             const Received again = t.r.next();
             EXPECT_EQ(again.message.header("cseq"), "3 REFER");
             EXPECT_TRUE(again.message.header("proxy-authorization"));
             EXPECT_EQ(again.message.header("refer-to"), "<sip:0307654321@127.0.0.1>");
             // A second challenge counts as a refusal even though its nonce is new, so the client
             // does not keep trying.
             t.r.respond(again, 407, "Proxy Authentication Required", {"Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"b\""});
         },
         "Die FRITZ!Box hat das Vermitteln abgelehnt (407)."},
        {"no outcome in 20 s",
         [](Transfer& t) {
             t.r.respond(t.refer, 202, "Accepted");
             t.report(1, "SIP/2.0 180 Ringing\r\n");
             // The ringing report does not end the limit: at 19990 ms only the announcement has
             // been reported, and the last 10 ms complete the 20 s.
             t.r.h.advance(19990ms);
             EXPECT_EQ(t.r.eventCount(), 1u);
             t.r.h.advance(10ms);
         },
         "Die FRITZ!Box hat auf das Vermitteln nicht geantwortet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transfer t;
        c.fail(t);
        // Quiet here means no BYE went out: a failed transfer must not hang up the call.
        EXPECT_TRUE(t.r.quiet());
        EXPECT_EQ(t.r.h.events, (std::vector{SIPEvent::announcementPhase("Wird vermittelt …"), SIPEvent::transferFailed(c.text + goesOn)}));
        EXPECT_TRUE(t.r.h.client->diagnostics());
        // A late success report of the failed transfer changes nothing; a new transfer may start.
        t.report(9, "SIP/2.0 200 OK\r\n");
        // The late report got its 200 OK but no BYE follows, and the two events from before remain
        // the only ones.
        EXPECT_TRUE(t.r.quiet());
        EXPECT_EQ(t.r.eventCount(), 2u);
        t.r.h.client->transferCall("0307654321");
        EXPECT_EQ(t.r.next().message.startLine().substr(0, 6), "REFER ");
    }
}

TEST(SIPTransfer, ReportsThatDoNotConcernTheTransferChangeNothing)
{
    Transfer t;
    SIPCallRig& r = t.r;
    r.respond(t.refer, 202, "Accepted");
    // Success for a foreign Call-ID is still answered with 200, yet must not end this call.
    t.report(1, "SIP/2.0 200 OK\r\n", "other@fritz.box");
    // None of these has a status line with a SIP version followed by a numeric code, so none may
    // count as an outcome; report() checks that the client answers them all the same.
    for (const std::string fragment : {"", "\r\n\r\n", "SIP/2.0\r\n", "SIP/2.0 OK 200\r\n", "HTTP/1.1 200 OK\r\n", "200 OK\r\n"})
        t.report(2, fragment);
    // A second transfer while one runs is not started.
    r.h.client->transferCall("0309999999");
    r.h.run();
    EXPECT_TRUE(r.quiet());
    // The one event is the first transfer's announcement, so the second attempt is dropped without
    // even a failure event.
    EXPECT_EQ(r.eventCount(), 1u);
    EXPECT_TRUE(r.h.client->diagnostics());
}

TEST(SIPTransfer, AHeldCallMayBeTransferred)
{
    SIPCallRig r;
    r.connectOutgoing();
    r.h.client->setHold(true);
    const Received hold = r.next();
    // The far end accepts the hold with "recvonly", the counterpart of a side that only sends.
    r.respond(hold, 200, "OK", {}, r.sdp({8}, "recvonly"));
    // This reads the ACK; left unread, it would be taken for the REFER below.
    r.next();
    r.h.client->transferCall("0307654321");
    EXPECT_EQ(r.next().message.startLine().substr(0, 6), "REFER ");
}

TEST(SIPTransfer, WithoutADomainTheRoutersNameIsUsed)
{
    SIPCallRig r;
    r.connectOutgoing();
    SIPConfig config = r.config;
    config.domain.clear();
    // The account is swapped only after the call is connected, so registering and dialling used
    // the usual domain and just the headers written from here on lack one.
    SIPClientTestPeer(*r.h.client).core().writer.account = config;
    r.h.client->transferCall("0307654321");
    const Received refer = r.next();
    EXPECT_EQ(refer.message.header("refer-to"), "<sip:0307654321@fritz.box>");
    EXPECT_EQ(refer.message.header("referred-by"), "<sip:alice@fritz.box>");

    // A redirect needs a call that is still ringing, hence a second rig; it shows that the Contact
    // of a 302 falls back to the same name as Refer-To.
    SIPCallRig ringing;
    ringing.ring();
    SIPClientTestPeer(*ringing.h.client).core().writer.account = config;
    ringing.h.client->forwardRinging("0307654321");
    EXPECT_EQ(ringing.next().message.header("contact"), "<sip:0307654321@fritz.box>");
}

} // namespace sip_call_transfer_test
} // namespace rz
