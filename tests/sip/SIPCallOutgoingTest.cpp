// Calls the user places, against a router the test scripts message by message, in virtual
// time: the INVITE and its offer, provisional answers and early media, the 2xx and its ACK,
// challenges, every failure text, CANCEL and BYE.

#include "SIPCallRig.h"

#include "media/net/NetUtil.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_outgoing_test {

using test::branchOf;
using test::headerNames;
using test::tagOf;
using test::SIPCallRig;
using Received = SIPCallRig::Received;

// Returns the first line that starts with the prefix, prefix included and line break excluded, or
// an empty string if there is none. The search includes the line break before it, so the first
// line of the text cannot match. In "A\r\no=x\r\n" with "o=" the start is 1 and the next break 6,
// which gives 6 - 1 - 2 = 3 characters from position 3: "o=x".
std::string line(const std::string& text, const std::string& prefix)
{
    const auto start = text.find("\r\n" + prefix);
    if (start == std::string::npos)
        return {};
    return text.substr(start + 2, text.find("\r\n", start + 2) - start - 2);
}

TEST(SIPOutgoingCall, InviteCarriesTheOfferInTheLinesAndOrderTheRouterExpects)
{
    for (bool hd : {false, true}) {
        SCOPED_TRACE(hd ? "HD on" : "HD off");
        SIPCallRig r(hd);
        const Received invite = r.dial("0301234567");
        const SIPMessage& m = invite.message;
        EXPECT_EQ(m.startLine(), "INVITE sip:0301234567@127.0.0.1 SIP/2.0");
        EXPECT_EQ(headerNames(m), (std::vector<std::string>{"via", "max-forwards", "from", "to", "call-id", "cseq", "contact", "allow",
                                                            "user-agent", "content-type", "content-length"}));
        const std::string local = "127.0.0.1:" + std::to_string(r.client.port);
        // The branch is random, so it is read from the message and put back into the expected
        // text. That pins the layout around it, and the next check pins its length.
        EXPECT_EQ(m.header("via"), "SIP/2.0/UDP " + local + ";branch=" + branchOf(m) + ";rport");
        EXPECT_EQ(branchOf(m).size(), 23u);
        const std::string from = m.header("from").value_or("");
        EXPECT_EQ(from, "\"Büro\" <sip:alice@127.0.0.1>;tag=" + tagOf(from));
        EXPECT_EQ(tagOf(from).size(), 10u);
        // There is no tag yet: the far end adds its own with its answer.
        EXPECT_EQ(m.header("to"), "<sip:0301234567@127.0.0.1>");
        const std::string callID = m.header("call-id").value_or("");
        EXPECT_EQ(callID.size(), 26u);
        EXPECT_TRUE(callID.ends_with("@127.0.0.1"));
        EXPECT_EQ(m.header("cseq"), "1 INVITE");
        EXPECT_EQ(m.header("contact"), "<sip:alice@" + local + ">");
        EXPECT_EQ(m.header("content-type"), "application/sdp");

        // The offer, whole. Its port is the call's own RTP port, its session id random.
        const auto diagnostics = r.h.client->diagnostics();
        ASSERT_TRUE(diagnostics);
        const std::string port = diagnostics->localRTP.substr(diagnostics->localRTP.find(':') + 1);
        const std::string origin = line(invite.text, "o=");
        // The line begins with "o=- ", so the id starts at position 4 and ends at the next space.
        const std::string session = origin.substr(4, origin.find(' ', 4) - 4);
        EXPECT_GE(std::stoll(session), 100000);
        EXPECT_LE(std::stoll(session), 999999999);
        // The rtpmap lines have to follow the order of the payload list in the m= line, which is
        // the client's order of preference. HD puts 9 in front and leaves the rest as it is.
        const std::string codecs = hd ? "a=rtpmap:9 G722/8000\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n"
                                      : "a=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n";
        EXPECT_EQ(m.body(), "v=0\r\no=- " + session + " 1 IN IP4 127.0.0.1\r\ns=ReziziRiza\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " + port
                                + " RTP/AVP " + (hd ? "9 8 0 101" : "8 0 101") + "\r\n" + codecs
                                + "a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\na=ptime:20\r\na=sendrecv\r\n");
        // Content-Length has to be the last header and count the bytes of the body exactly, with
        // just the blank line between them.
        EXPECT_TRUE(invite.text.ends_with("Content-Length: " + std::to_string(m.body().size()) + "\r\n\r\n" + m.body()));
        // Dialling alone reports nothing. The first event comes with the router's answer.
        EXPECT_TRUE(r.h.events.empty());
    }
}

TEST(SIPOutgoingCall, RingingThenEarlyMediaThenAnswerConnectsOnceWithoutRestartingTheAudio)
{
    SIPCallRig r;
    const Received invite = r.dial();
    // A 100 only says that the router has the INVITE, so the user is told nothing until the 180.
    r.respond(invite, 100, "Trying");
    EXPECT_TRUE(r.h.events.empty());
    r.respond(invite, 180, "Ringing");
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::remoteRinging()}));
    // The SDP in a provisional answer is enough to start the audio, which is why codecInfo comes
    // before callConnected here.
    r.respond(invite, 183, "Session Progress", {}, r.sdp({0, 8}));
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::remoteRinging(), SIPEvent::codecInfo(false)}));
    // Early media: the stream sends to the peer's SDP address with its first codec.
    auto diagnostics = r.h.client->diagnostics();
    ASSERT_TRUE(diagnostics);
    EXPECT_EQ(diagnostics->remoteRTP, "127.0.0.1:" + std::to_string(r.media.address().port));
    EXPECT_EQ(diagnostics->codec, "G.711 µ-law (PCMU)");
    EXPECT_TRUE(r.quiet()) << "provisional answers are not acknowledged";

    const std::string contact = "<sip:0301234567@127.0.0.1:" + std::to_string(r.router.port()) + ";transport=udp>";
    r.respond(invite, 200, "OK", {"Contact: " + contact}, r.sdp({0, 8}));
    const Received ack = r.next();
    // The ACK for a 2xx goes to the URI of the Contact, port and parameters included, and no
    // longer to the dialled URI.
    EXPECT_EQ(ack.message.startLine(), "ACK sip:0301234567@127.0.0.1:" + std::to_string(r.router.port()) + ";transport=udp SIP/2.0");
    EXPECT_EQ(headerNames(ack.message),
              (std::vector<std::string>{"via", "max-forwards", "from", "to", "call-id", "cseq", "user-agent", "content-length"}));
    EXPECT_EQ(ack.message.header("cseq"), "1 ACK");
    EXPECT_EQ(ack.message.header("to"), "<sip:0301234567@127.0.0.1>;tag=peer1");
    EXPECT_EQ(ack.message.header("from"), invite.message.header("from"));
    // The ACK for a 2xx is a transaction of its own: it keeps the INVITE's CSeq number but needs a
    // new branch. The ACK for a refusal keeps the branch as well.
    EXPECT_NE(branchOf(ack.message), branchOf(invite.message));
    // The 200 brings the same SDP as the 183. A second codecInfo in this list would mean that the
    // running stream was started again.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::remoteRinging(), SIPEvent::codecInfo(false), SIPEvent::callConnected()}));

    // A repeated 200 is acknowledged again, with a fresh branch, and changes nothing else.
    r.respond(invite, 200, "OK", {"Contact: " + contact}, r.sdp({0, 8}));
    // The repeat shows that the first ACK may have been lost, so it has to be answered although
    // the call is already connected.
    const Received again = r.next();
    EXPECT_EQ(again.message.header("cseq"), "1 ACK");
    EXPECT_NE(branchOf(again.message), branchOf(ack.message));
    EXPECT_EQ(r.eventCount(), 3u);
    EXPECT_TRUE(r.quiet());
}

TEST(SIPOutgoingCall, SilenceEndsTheCallAfterEightSecondsButATryingKeepsItWaiting)
{
    {
        SIPCallRig r;
        r.dial();
        // The test stops 1 ms before the limit and then steps onto it, which fixes the limit at
        // 8000 ms exactly.
        r.h.advance(7999ms);
        EXPECT_TRUE(r.h.events.empty());
        r.h.advance(1ms);
        EXPECT_EQ(r.h.events, (std::vector{SIPEvent::callEnded("Die FRITZ!Box antwortet nicht.")}));
        EXPECT_TRUE(r.quiet()) << "no CANCEL for an INVITE nobody heard";
        EXPECT_FALSE(r.h.client->diagnostics());
    }
    {
        SIPCallRig r;
        const Received invite = r.dial();
        // Any answer shows that the router is there. This 100 has to switch the eight second limit
        // off for good, not just start it anew.
        r.respond(invite, 100, "Trying");
        r.h.advance(200s); // well before the registration refresh
        EXPECT_TRUE(r.h.events.empty());
        EXPECT_TRUE(r.h.client->diagnostics()) << "the call still waits";
        r.h.client->hangUp();
        // Here a CANCEL does go out, as the router has answered and knows the INVITE.
        EXPECT_EQ(r.next().message.startLine().substr(0, 6), "CANCEL");
    }
}

TEST(SIPOutgoingCall, ChallengesAreAnsweredTwiceWithFreshRequestsThenRefused)
{
    SIPCallRig r;
    const Received first = r.dial("0301234567");
    const std::string challenge = "Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"n1\", qop=\"auth\"";
    r.respond(first, 407, "Proxy Authentication Required", {challenge});

    // The challenge is acknowledged on the first INVITE's own transaction.
    const Received ack = r.next();
    EXPECT_EQ(ack.message.startLine(), "ACK sip:0301234567@127.0.0.1 SIP/2.0");
    EXPECT_EQ(branchOf(ack.message), branchOf(first.message));
    EXPECT_EQ(ack.message.header("cseq"), "1 ACK");
    EXPECT_EQ(ack.message.header("to"), "<sip:0301234567@127.0.0.1>;tag=peer1");

    const Received second = r.next();
    // The retry is a new transaction in the same call, so CSeq and branch change while Call-ID and
    // From, with its tag, stay.
    EXPECT_EQ(second.message.header("cseq"), "2 INVITE");
    EXPECT_NE(branchOf(second.message), branchOf(first.message));
    EXPECT_EQ(second.message.header("call-id"), first.message.header("call-id"));
    EXPECT_EQ(second.message.header("from"), first.message.header("from"));
    EXPECT_EQ(second.message.header("to"), "<sip:0301234567@127.0.0.1>") << "the challenge's tag is not taken";
    EXPECT_EQ(headerNames(second.message).back(), "content-length");
    auto sent = SIPMessage::digestParameters(second.message.header("proxy-authorization").value_or(""));
    EXPECT_EQ(sent["uri"], "sip:0301234567@127.0.0.1");
    // The test works out the digest by itself, from user, realm and password and from method and
    // URI. The count is 00000001 because the nonce n1 is used for the first time; only the cnonce
    // is taken from the message.
    const std::string ha1 = SIPMessage::md5("alice:fritz.box:secret");
    const std::string ha2 = SIPMessage::md5("INVITE:sip:0301234567@127.0.0.1");
    EXPECT_TRUE(sent["response"] == SIPMessage::md5(ha1 + ":n1:00000001:" + sent["cnonce"] + ":auth:" + ha2)) << "digest does not verify";
    // The body is the same offer.
    EXPECT_EQ(second.message.body(), first.message.body());

    // A late answer to the first INVITE is only acknowledged.
    r.respond(first, 407, "Proxy Authentication Required", {challenge});
    EXPECT_EQ(r.next().message.header("cseq"), "1 ACK");
    EXPECT_TRUE(r.quiet());

    // This challenge is a 401 without qop, so the credentials have to go into Authorization
    // instead of Proxy-Authorization.
    r.respond(second, 401, "Unauthorized", {"WWW-Authenticate: Digest realm=\"fritz.box\", nonce=\"n2\""});
    EXPECT_EQ(r.next().message.header("cseq"), "2 ACK");
    const Received third = r.next();
    EXPECT_EQ(third.message.header("cseq"), "3 INVITE");
    EXPECT_TRUE(third.message.header("authorization"));
    // Since answers came, the silence rule is off.
    r.h.advance(30s);
    EXPECT_TRUE(r.h.events.empty());

    // Both retries are used up, so the third challenge is final: it gets its ACK, and the user
    // gets the reason.
    r.respond(third, 407, "Proxy Authentication Required", {challenge});
    EXPECT_EQ(r.next().message.header("cseq"), "3 ACK");
    EXPECT_TRUE(r.quiet()) << "no fourth INVITE";
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::callEnded("Anruf wurde von der FRITZ!Box abgelehnt (Anmeldung).")}));
}

TEST(SIPOutgoingCall, AChallengeWithoutNonceEndsTheCallAtOnce)
{
    SIPCallRig r;
    const Received invite = r.dial();
    // A digest cannot be worked out without a nonce, so a retry would be pointless and the first
    // challenge already counts as the refusal.
    r.respond(invite, 401, "Unauthorized", {"WWW-Authenticate: Digest realm=\"fritz.box\""});
    EXPECT_EQ(r.next().message.header("cseq"), "1 ACK");
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::callEnded("Anruf wurde von der FRITZ!Box abgelehnt (Anmeldung).")}));
}

TEST(SIPOutgoingCall, EveryFinalRefusalIsAcknowledgedAndEndsWithItsText)
{
    const std::string outgoingNumber =
        "Leitung nicht verfügbar (503). Ist in der FRITZ!Box eine Rufnummer für ausgehende Anrufe eingestellt?";
    // The 487 ends the call without a text. Codes with no text of their own, here 302 and 500,
    // show the status and the router's phrase instead.
    const struct {
        int status;
        const char* phrase;
        std::optional<std::string> text;
    } cases[] = {
        {404, "Not Found", "Diese Nummer gibt es nicht."},
        {484, "Address Incomplete", "Diese Nummer gibt es nicht."},
        {408, "Request Timeout", "Keine Antwort."},
        {480, "Temporarily Unavailable", "Teilnehmer nicht erreichbar."},
        {486, "Busy Here", "Besetzt."},
        {600, "Busy Everywhere", "Besetzt."},
        {487, "Request Terminated", std::nullopt},
        {503, "Service Unavailable", outgoingNumber},
        {603, "Decline", "Anruf wurde abgelehnt."},
        {302, "Moved Temporarily", "Anruf fehlgeschlagen: 302 Moved Temporarily"},
        {500, "Server Internal Error", "Anruf fehlgeschlagen: 500 Server Internal Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SIPCallRig r;
        const Received invite = r.dial();
        r.respond(invite, 180, "Ringing");
        r.respond(invite, c.status, c.phrase);
        const Received ack = r.next();
        EXPECT_EQ(ack.message.startLine(), "ACK sip:0301234567@127.0.0.1 SIP/2.0");
        // The ACK for a refusal belongs to the INVITE's transaction, so it goes to the dialled URI
        // with the INVITE's branch. With another branch the router could not match it and would go
        // on repeating the refusal.
        EXPECT_EQ(branchOf(ack.message), branchOf(invite.message));
        EXPECT_TRUE(r.quiet());
        EXPECT_EQ(r.h.events, (std::vector{SIPEvent::remoteRinging(), SIPEvent::callEnded(c.text)}));
        EXPECT_FALSE(r.h.client->diagnostics());
    }
}

TEST(SIPOutgoingCall, HangingUpWhileItRingsCancelsTheInviteAndEndsALateAnswer)
{
    // After a CANCEL the INVITE can still end either way, depending on which message was faster,
    // so both endings are played through.
    for (const int late : {487, 200}) {
        SCOPED_TRACE(late);
        SIPCallRig r;
        const Received invite = r.dial();
        r.respond(invite, 180, "Ringing", {"Record-Route: <sip:127.0.0.1;lr>"});
        r.h.client->hangUp();
        const Received cancel = r.next();
        EXPECT_EQ(cancel.message.startLine(), "CANCEL sip:0301234567@127.0.0.1 SIP/2.0");
        // The 180 brought a Record-Route, yet the CANCEL has no Route header. It has to look like
        // the INVITE it cancels, and that one had none.
        EXPECT_EQ(headerNames(cancel.message),
                  (std::vector<std::string>{"via", "max-forwards", "from", "to", "call-id", "cseq", "user-agent", "content-length"}));
        // The router finds the INVITE to cancel by its branch, so the branch and the CSeq number
        // must be those of the INVITE.
        EXPECT_EQ(branchOf(cancel.message), branchOf(invite.message));
        EXPECT_EQ(cancel.message.header("cseq"), "1 CANCEL");
        EXPECT_EQ(cancel.message.header("to"), "<sip:0301234567@127.0.0.1>");
        EXPECT_EQ(r.h.events, std::vector{SIPEvent::remoteRinging()}) << "hanging up reports nothing";
        // This 200 answers the CANCEL only. The INVITE is still open, so the client must keep
        // enough of the call to acknowledge its final answer.
        r.respond(cancel, 200, "OK");
        EXPECT_TRUE(r.quiet());

        if (late == 487) {
            r.deliver(test::SIPTestPeer::response(invite.message, 487, "Request Terminated"));
            const Received ack = r.next();
            EXPECT_EQ(ack.message.startLine(), "ACK sip:0301234567@127.0.0.1 SIP/2.0") << "the URI of the answer's To";
            EXPECT_EQ(ack.message.header("cseq"), "1 ACK");
            EXPECT_EQ(branchOf(ack.message), branchOf(invite.message));
        } else {
            // The far end answered before it saw the CANCEL: the call is taken and ended.
            r.respond(invite, 200, "OK", {"Contact: <sip:0301234567@127.0.0.1:5999>", "Record-Route: <sip:127.0.0.1;lr>"}, r.sdp());
            // The ACK has to come before the BYE: the 200 set the dialog up and must be
            // acknowledged before the dialog can be ended. Both name the Contact with port 5999,
            // yet they still reach the router.
            const Received ack = r.next();
            EXPECT_EQ(ack.message.startLine(), "ACK sip:0301234567@127.0.0.1:5999 SIP/2.0");
            EXPECT_EQ(ack.message.header("route"), "<sip:127.0.0.1;lr>");
            const Received bye = r.next();
            EXPECT_EQ(bye.message.startLine(), "BYE sip:0301234567@127.0.0.1:5999 SIP/2.0");
            // The BYE is a new request in the dialog and counts on from the INVITE's 1.
            EXPECT_EQ(bye.message.header("cseq"), "2 BYE");
            EXPECT_EQ(bye.message.header("to"), "<sip:0301234567@127.0.0.1>;tag=peer1");
        }
        EXPECT_TRUE(r.quiet());
        // The one event is the ringing. The late 200 must not report callConnected to a user who
        // has already hung up.
        EXPECT_EQ(r.eventCount(), 1u);
    }
}

TEST(SIPOutgoingCall, HangingUpAConnectedCallSendsOneByeAlongTheRouteSet)
{
    SIPCallRig r;
    r.connectOutgoing("0301234567", {"Record-Route: <sip:10.0.0.2;lr>", "Record-Route: <sip:10.0.0.1;lr>"});
    r.h.events.clear();
    r.h.client->hangUp();
    const Received bye = r.next();
    EXPECT_EQ(bye.message.startLine(), "BYE sip:0301234567@127.0.0.1:" + std::to_string(r.router.port()) + " SIP/2.0");
    EXPECT_EQ(headerNames(bye.message), (std::vector<std::string>{"via", "max-forwards", "from", "to", "call-id", "cseq", "route", "route",
                                                                  "user-agent", "content-length"}));
    EXPECT_EQ(bye.message.allHeaders("route"), (std::vector<std::string>{"<sip:10.0.0.1;lr>", "<sip:10.0.0.2;lr>"}));
    EXPECT_EQ(bye.message.header("cseq"), "2 BYE");
    EXPECT_EQ(bye.from.port, r.client.port);
    EXPECT_TRUE(r.h.events.empty());
    // For the user the call is over at once, before the BYE has been answered.
    EXPECT_FALSE(r.h.client->diagnostics());

    // The router wants credentials for the BYE: it gets them once.
    r.respond(bye, 407, "Proxy Authentication Required", {"Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"b1\""});
    // The call is gone by now, so whatever the BYE needs for a second try, such as route set, CSeq
    // and tags, has to outlive it.
    const Received again = r.next();
    EXPECT_EQ(again.message.header("cseq"), "3 BYE");
    EXPECT_TRUE(again.message.header("proxy-authorization"));
    EXPECT_EQ(again.message.allHeaders("route").size(), 2u);
    // A second challenge means that the credentials were not accepted. Answering it could go on
    // without end, so the client stops here without telling the user.
    r.respond(again, 407, "Proxy Authentication Required", {"Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"b2\""});
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.events.empty());
}

TEST(SIPOutgoingCall, ByeFromThePeerEndsTheCallWithoutReason)
{
    SIPCallRig r;
    const Received ok = r.connectOutgoing();
    r.h.events.clear();
    const std::string callID = ok.message.header("call-id").value_or("");
    // The peer sends this request, so the two sides swap: our To, with the peer's tag, becomes its
    // From, and our From becomes its To.
    r.deliver(r.request("BYE", callID, 7, {"From: " + ok.message.header("to").value_or(""), "To: " + ok.message.header("from").value_or("")}));
    const Received answer = r.next();
    EXPECT_EQ(answer.message.startLine(), "SIP/2.0 200 OK");
    // The 7 is from the peer's own count, which has nothing to do with ours. The answer has to
    // repeat it unchanged.
    EXPECT_EQ(answer.message.header("cseq"), "7 BYE");
    EXPECT_FALSE(answer.message.header("contact"));
    // The far end hung up in the normal way, so callEnded comes without a text, unlike the
    // refusals.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::callEnded(std::nullopt)}));
    EXPECT_FALSE(r.h.client->diagnostics());
}

TEST(SIPOutgoingCall, AnAnswerWithoutUsableAudioConnectsWithoutStartingIt)
{
    for (const char* kind : {"port 0", "no codec of ours", "no SDP"}) {
        SCOPED_TRACE(kind);
        SIPCallRig r;
        const std::string sdp = kind[0] == 'p' ? r.sdp({8}, "sendrecv", 101, "127.0.0.1", 0) : kind[1] == 'o' ? r.sdp({18}) : std::string();
        const Received invite = r.dial();
        r.respond(invite, 200, "OK", {}, sdp);
        // The 200 has to be acknowledged even though its media cannot be used. The call counts as
        // connected and is not ended.
        EXPECT_EQ(r.next().message.header("cseq"), "1 ACK");
        EXPECT_EQ(r.h.events, std::vector{SIPEvent::callConnected()}) << "no codecInfo: no audio";
        EXPECT_EQ(r.h.client->diagnostics()->remoteRTP, "– (noch unbekannt)");
    }
}

TEST(SIPOutgoingCall, OnlyDialStringsReachTheRequestLine)
{
    const std::string refused = "Diese Nummer kann nicht gewählt werden. Erlaubt sind nur Ziffern, „*“, „#“ und „+“.";
    // These would change the request if they were copied into it: "@" names another host, ";" and
    // ">" end the number, and a line break starts a new header. The last one consists of digits
    // outside ASCII, so a check for digits in general would not be enough.
    for (const std::string number : {"", "0301234567@evil.example", "030 123", "030;user=phone", "030\r\nX-Evil: 1", "030>", "030%2", "030%zz",
                                     "alice", "٠١٢"}) {
        SCOPED_TRACE(number);
        SIPCallRig r;
        r.h.client->dial(number);
        // The number is checked before anything is sent, so the router sees no trace of the
        // attempt.
        EXPECT_TRUE(r.quiet());
        EXPECT_EQ(r.h.events, (std::vector{SIPEvent::callEnded(refused)}));
        EXPECT_FALSE(r.h.client->diagnostics());
    }
    // The third number contains "%23", the escaped form of "#". It goes out exactly as written and
    // is not escaped a second time, while the incomplete "%2" and the invalid "%zz" above are
    // refused.
    for (const std::string number : {"**610", "+49301234567", "0111222%2333", "*31#0301234567", "#"}) {
        SCOPED_TRACE(number);
        SIPCallRig r;
        const Received invite = r.dial(number);
        EXPECT_EQ(invite.message.startLine(), "INVITE sip:" + number + "@127.0.0.1 SIP/2.0");
        EXPECT_TRUE(r.h.events.empty());
    }
}

TEST(SIPOutgoingCall, DiallingNeedsARegistrationAndNoOtherCall)
{
    {
        // This harness is used without the rig, so no registration has taken place and the
        // dialling has to fail with a text of its own.
        test::SIPClientHarness h;
        h.client->dial("0301234567");
        h.run();
        EXPECT_EQ(h.events, (std::vector{SIPEvent::callEnded("Nicht mit der FRITZ!Box verbunden.")}));
    }
    SIPCallRig r;
    r.dial();
    // A second number while the first call is still being set up is ignored: no INVITE goes out,
    // and no callEnded comes that could be taken for the end of the first call.
    r.h.client->dial("0307654321");
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.events.empty());
}

} // namespace sip_call_outgoing_test
} // namespace rz
