// Calls that reach the user, against a router the test scripts, in virtual time: ringing,
// answering with the SDP answer and its resends, rejecting, CANCEL, ACK, DTMF, and copies of
// INVITEs that must never ring as new calls.

#include "SIPCallRig.h"

#include "media/rtp/RTPPacket.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_incoming_test {

using test::headerNames;
using test::tagOf;
using test::SIPCallRig;
using Received = SIPCallRig::Received;
using Slot = SIPClientTestPeer::Slot;

// A missing header becomes an empty string, so a reply without To fails the comparison that
// follows instead of reading an empty optional.
std::string toOf(const Received& received)
{
    return received.message.header("to").value_or("");
}

// The tag of the first 180 identifies the dialog, so each copy of the INVITE has to bring back
// that same tag. A new one would look to the caller like a second phone ringing.
TEST(SIPIncomingCall, RingsOnceWithTryingAndRingingWhateverTheRouterRepeats)
{
    SIPCallRig r;
    const std::string invite = r.invite("in1@fritz.box", 1, r.sdp(), "\"Anna\" <sip:0301234567@fritz.box>;tag=caller1",
                                        {"Record-Route: <sip:127.0.0.1;lr>"});
    // The same string is delivered again further down, so Call-ID, CSeq and all other headers
    // match and the client has to see a retransmission.
    r.deliver(invite);
    const Received trying = r.next();
    EXPECT_EQ(trying.message.startLine(), "SIP/2.0 100 Trying");
    // The 100 only stops the router from resending. It opens no dialog, so it has neither a To tag
    // nor the Record-Route, while the 180 after it has both.
    EXPECT_EQ(toOf(trying), "<sip:alice@127.0.0.1>");
    EXPECT_FALSE(trying.message.header("record-route"));
    const Received ringing = r.next();
    EXPECT_EQ(ringing.message.startLine(), "SIP/2.0 180 Ringing");
    const std::string tag = tagOf(toOf(ringing));
    EXPECT_EQ(tag.size(), 10u);
    EXPECT_EQ(ringing.message.header("record-route"), "<sip:127.0.0.1;lr>");
    EXPECT_FALSE(ringing.message.header("contact"));
    EXPECT_EQ(ringing.from.port, r.client.port);
    // The number is the user part of the From URI and the name is the quoted display name. The
    // list is compared whole, so a second event would fail too.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::incomingCall("0301234567", "Anna")}));

    for (int copy = 0; copy < 3; ++copy) {
        r.deliver(invite);
        // One reply is read per copy and it has to be the 180. A second 100 would turn up here or
        // break the quiet check after the loop.
        const Received again = r.next();
        EXPECT_EQ(again.message.startLine(), "SIP/2.0 180 Ringing");
        EXPECT_EQ(tagOf(toOf(again)), tag);
    }
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.eventCount(), 1u);
    // The client neither rings itself nor gives up.
    r.h.advance(200s);
    EXPECT_EQ(r.eventCount(), 1u);
}

TEST(SIPIncomingCall, ACallerWithoutNumberOrNameIsUnknown)
{
    SIPCallRig r;
    // The From URI has an empty user part and there is no display name. The number then falls back
    // to a fixed text, while the name stays unset instead of becoming an empty string.
    r.deliver(r.invite("in1@fritz.box", 1, r.sdp(), "<sip:@fritz.box>;tag=x"));
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::incomingCall("Unbekannt", std::nullopt)}));
}

TEST(SIPIncomingCall, AnsweringSendsTheSdpAnswerAgainUntilTheAckComes)
{
    SIPCallRig r;
    const std::string invite = r.invite("in1@fritz.box", 1, r.sdp({0, 8}), "\"Anna\" <sip:0301234567@fritz.box>;tag=caller1",
                                        {"Record-Route: <sip:127.0.0.1;lr>"});
    r.deliver(invite);
    // This drops the 100. The reply read on the next line is the 180, whose tag the 200 has to
    // repeat because both belong to one dialog.
    r.next();
    const std::string tag = tagOf(toOf(r.next()));
    r.h.events.clear();

    r.h.client->answer();
    const Received ok = r.next();
    const SIPMessage& m = ok.message;
    EXPECT_EQ(m.startLine(), "SIP/2.0 200 OK");
    EXPECT_EQ(headerNames(m), (std::vector<std::string>{"via", "record-route", "from", "to", "call-id", "cseq", "contact", "allow",
                                                        "user-agent", "content-type", "content-length"}));
    EXPECT_EQ(tagOf(toOf(ok)), tag);
    EXPECT_EQ(m.header("contact"), "<sip:alice@127.0.0.1:" + std::to_string(r.client.port) + ">");
    const auto diagnostics = r.h.client->diagnostics();
    ASSERT_TRUE(diagnostics);
    // The RTP port differs from call to call, so the expected body is built with the port found
    // after the colon in the diagnostics.
    const std::string port = diagnostics->localRTP.substr(diagnostics->localRTP.find(':') + 1);
    // The session id cannot be known beforehand. It is cut out of the answer itself, from behind
    // the four characters "o=- " up to the next space, and put into the expected text, which pins
    // everything around it.
    const std::string origin = m.body().substr(m.body().find("o=- ") + 4);
    const std::string session = origin.substr(0, origin.find(' '));
    // The offer lists 0 and 8, but the answer names just one audio codec, the caller's first
    // usable one, plus 101 for telephone events.
    EXPECT_EQ(m.body(), "v=0\r\no=- " + session + " 1 IN IP4 127.0.0.1\r\ns=ReziziRiza\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " + port
                            + " RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n"
                              "a=ptime:20\r\na=sendrecv\r\n");
    EXPECT_EQ(diagnostics->remoteRTP, "127.0.0.1:" + std::to_string(r.media.address().port));
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::codecInfo(false), SIPEvent::callConnected()}));

    // A copy of the INVITE gets the very same answer.
    r.deliver(invite);
    // Comparing the whole text covers the tag and the session id as well: an answer built anew
    // with fresh random values would fail.
    EXPECT_EQ(r.next().text, ok.text);

    // Every 0.5 s the answer again, eight times at most; an ACK of another transaction does
    // not stop it.
    r.deliver(r.request("ACK", "in1@fritz.box", 2, {"To: " + toOf(ok)}));
    int resent = 0;
    // Twelve steps make 6 s, but eight resends at 0.5 s need only 4 s, so the count also shows
    // that the resending stops by itself. The poll after 499 ms catches a resend that comes too
    // early.
    for (int step = 0; step < 12; ++step) {
        r.h.advance(499ms);
        EXPECT_FALSE(r.router.poll());
        r.h.advance(1ms);
        if (r.router.poll()) {
            EXPECT_EQ(r.router.take()->text, ok.text);
            ++resent;
        }
    }
    EXPECT_EQ(resent, 8);
    // The two events are codecInfo and callConnected from answering. The missing ACK adds no
    // callEnded.
    EXPECT_EQ(r.eventCount(), 2u) << "the call simply goes on";
    EXPECT_TRUE(r.h.client->diagnostics());
}

TEST(SIPIncomingCall, TheAckStopsTheResends)
{
    SIPCallRig r;
    r.ring();
    r.h.client->answer();
    const Received ok = r.next();
    r.h.advance(1s);
    // One second holds two resend intervals, so exactly two copies are waiting and both must be
    // read before the silence is checked.
    EXPECT_EQ(r.next().text, ok.text);
    EXPECT_EQ(r.next().text, ok.text);
    // This ACK has the INVITE's number 1 and the tagged To of the 200, unlike the one with number
    // 2 in the test before.
    r.deliver(r.request("ACK", "in1@fritz.box", 1, {"To: " + toOf(ok)}));
    // Six of the eight resends would still be due and would take 3 s, so 5 s of silence shows they
    // were dropped.
    r.h.advance(5s);
    EXPECT_TRUE(r.quiet());
}

TEST(SIPIncomingCall, TheAnswerAgreesOnCodecDirectionAndEventType)
{
    // The client takes the first offered codec it can use, except that G.722 wins wherever it
    // stands when HD is on: {8, 0, 9} gives 9. With HD off it is passed over, so {9, 8, 0} gives
    // 8. The event type follows the offer, and 101 is used if the offer names none.
    const struct {
        const char* name;
        bool hd;
        std::vector<int> offer;
        std::string direction;
        std::optional<int> event;
        std::string address;
        std::string media; // our answer's m= line after the port
        std::string rtpmaps;
        std::string answerDirection;
        // True where the caller will not take our audio: sendonly, inactive, or the address
        // 0.0.0.0. A caller that only listens is not holding.
        bool remoteHolds;
    } cases[] = {
        {"µ-law first", false, {0, 8}, "sendrecv", 101, "127.0.0.1", "RTP/AVP 0 101", "a=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "sendrecv", false},
        {"HD offered, HD off", false, {9, 8, 0}, "sendrecv", 101, "127.0.0.1", "RTP/AVP 8 101", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "sendrecv", false},
        {"HD offered last, HD on", true, {8, 0, 9}, "sendrecv", 101, "127.0.0.1", "RTP/AVP 9 101", "a=rtpmap:9 G722/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "sendrecv", false},
        {"events on 96", false, {8}, "sendrecv", 96, "127.0.0.1", "RTP/AVP 8 96", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:96 telephone-event/8000\r\na=fmtp:96 0-16\r\n", "sendrecv", false},
        {"no events", false, {8}, "sendrecv", std::nullopt, "127.0.0.1", "RTP/AVP 8 101", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "sendrecv", false},
        {"caller holds", false, {8}, "sendonly", 101, "127.0.0.1", "RTP/AVP 8 101", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "recvonly", true},
        {"caller only listens", false, {8}, "recvonly", 101, "127.0.0.1", "RTP/AVP 8 101", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "sendonly", false},
        {"inactive", false, {8}, "inactive", 101, "127.0.0.1", "RTP/AVP 8 101", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "inactive", true},
        {"old hold form", false, {8}, "sendrecv", 101, "0.0.0.0", "RTP/AVP 8 101", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n", "recvonly", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIPCallRig r(c.hd);
        r.ring("in1@fritz.box", r.sdp(c.offer, c.direction, c.event, c.address));
        r.h.events.clear();
        r.h.client->answer();
        const std::string body = r.next().message.body();
        const std::string media = body.substr(body.find("m=audio "));
        // The port is left out by starting at " RTP/AVP", with one added to skip the blank. From
        // there to the end of the body every character has to match.
        EXPECT_EQ(media.substr(media.find(" RTP/AVP") + 1), c.media + "\r\n" + c.rtpmaps + "a=ptime:20\r\na=" + c.answerDirection + "\r\n");
        std::vector<SIPEvent> expected;
        if (c.address != "0.0.0.0")
            expected.push_back(SIPEvent::codecInfo(c.hd));
        expected.push_back(SIPEvent::callConnected());
        if (c.remoteHolds)
            expected.push_back(SIPEvent::holdChanged(false, true));
        EXPECT_EQ(r.h.events, expected);
        if (c.address == "0.0.0.0") {
            EXPECT_EQ(r.h.client->diagnostics()->remoteRTP, "– (noch unbekannt)") << "no peer to send to";
        }
    }
}

TEST(SIPIncomingCall, AnOfferWithoutUsableAudioIsRefusedWith488)
{
    const struct {
        const char* name;
        bool hostname;
        std::vector<int> payloads;
        // Port 0 in an SDP media line means the stream is switched off, so the call is refused
        // although codec 8 would fit.
        std::optional<std::uint16_t> port;
    } cases[] = {{"only payload 18", false, {18}, std::nullopt}, {"port 0", false, {8}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIPCallRig r;
        r.deliver(r.invite("in1@fritz.box", 1, r.sdp(c.payloads, "sendrecv", 101, "127.0.0.1", c.port)));
        // The 488 is the very first reply: the offer is checked before any 100 or 180 goes out, so
        // the user hears nothing of such a call.
        const Received refusal = r.next();
        EXPECT_EQ(refusal.message.startLine(), "SIP/2.0 488 Not Acceptable Here");
        EXPECT_EQ(tagOf(toOf(refusal)).size(), 10u);
        EXPECT_TRUE(r.quiet());
        EXPECT_TRUE(r.h.events.empty());
        EXPECT_FALSE(r.h.client->diagnostics());
    }
}

TEST(SIPIncomingCall, ANamedMediaAddressIsNeverLookedUp)
{
    // The call is taken, but RTP goes nowhere until an address literal names the peer.
    SIPCallRig r;
    r.ring("in1@fritz.box", r.sdp({8}, "sendrecv", 101, "media.fritz.box"));
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::incomingCall("0301234567", "Anna")}));
    r.h.client->answer();
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 200 OK");
    EXPECT_EQ(r.h.client->diagnostics()->remoteRTP, "– (noch unbekannt)");
}

TEST(SIPIncomingCall, RejectingAnswersBusyAndReportsNothing)
{
    // While a call rings, hanging up and rejecting have to do the same thing, so both passes
    // expect the same 486.
    for (bool byHangUp : {false, true}) {
        SIPCallRig r;
        r.ring();
        // The ringing itself has already been reported, so the number of events is compared
        // instead of expecting an empty list.
        const std::size_t events = r.eventCount();
        byHangUp ? r.h.client->hangUp() : r.h.client->reject();
        const Received busy = r.next();
        EXPECT_EQ(busy.message.startLine(), "SIP/2.0 486 Busy Here");
        EXPECT_EQ(tagOf(toOf(busy)).size(), 10u);
        EXPECT_TRUE(r.quiet());
        EXPECT_EQ(r.eventCount(), events);
        EXPECT_FALSE(r.h.client->diagnostics());
    }
    // A connected call is ended with hangUp(), never with reject().
    SIPCallRig r;
    r.connectIncoming();
    r.h.client->reject();
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.client->diagnostics());
}

TEST(SIPIncomingCall, CancelWhileRingingEndsTheCallButNotOnceAnswered)
{
    {
        SIPCallRig r;
        r.ring();
        r.h.events.clear();
        // Call-ID and CSeq number are those of the INVITE, which is how the CANCEL finds it.
        r.deliver(r.request("CANCEL", "in1@fritz.box", 1));
        // Two transactions finish here, in this order: the CANCEL gets its own 200, then the
        // INVITE gets its 487. The CSeq method tells them apart, and only the 487 has a To tag.
        const Received ok = r.next();
        EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
        EXPECT_EQ(ok.message.header("cseq"), "1 CANCEL");
        EXPECT_EQ(toOf(ok), "<sip:alice@127.0.0.1>");
        const Received terminated = r.next();
        EXPECT_EQ(terminated.message.startLine(), "SIP/2.0 487 Request Terminated");
        EXPECT_EQ(terminated.message.header("cseq"), "1 INVITE");
        EXPECT_EQ(tagOf(toOf(terminated)).size(), 10u);
        EXPECT_EQ(r.h.events, (std::vector{SIPEvent::callEnded(std::nullopt)}));
    }
    {
        SIPCallRig r;
        // The INVITE already has its final answer, so the CANCEL is confirmed but has nothing left
        // to stop: no 487, no event, and the call stays.
        r.connectIncoming();
        r.h.events.clear();
        r.deliver(r.request("CANCEL", "in1@fritz.box", 1));
        EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 200 OK");
        EXPECT_TRUE(r.quiet());
        EXPECT_TRUE(r.h.events.empty());
        EXPECT_TRUE(r.h.client->diagnostics());
    }
}

TEST(SIPIncomingCall, UpdateWhileRingingIsAcceptedWithoutTouchingTheMedia)
{
    SIPCallRig r;
    r.ring();
    // The UPDATE offers only µ-law while the call was set up with A-law. If its SDP were applied,
    // the codec checked at the end would change.
    r.deliver(r.request("UPDATE", "in1@fritz.box", 2, {}, r.sdp({0})));
    const Received ok = r.next();
    EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
    EXPECT_TRUE(ok.message.header("contact"));
    EXPECT_TRUE(ok.message.body().empty());
    EXPECT_EQ(r.h.client->diagnostics()->codec, "G.711 A-law (PCMA)");
}

TEST(SIPIncomingCall, DigitsGoOutAsTelephoneEventsOnlyOnceConnected)
{
    SIPCallRig r;
    // The caller's event type is 96, not the 101 the client falls back to, so the packets show
    // that the offered number is used.
    r.ring("in1@fritz.box", r.sdp({8}, "sendrecv", 96));
    r.h.client->sendDTMF('5');
    r.h.advance(200ms);
    EXPECT_TRUE(r.media.take(20ms).empty()) << "dropped while ringing";

    r.h.client->answer();
    r.next();
    r.h.client->sendDTMF('#');
    r.h.advance(200ms);
    // The events go out between the call's audio packets (silence here: no microphone).
    const auto datagrams = r.media.takeAtLeast(17);
    std::vector<RTPPacket> events;
    for (const auto& datagram : datagrams) {
        auto packet = RTPPacket::parse(datagram);
        ASSERT_TRUE(packet);
        if (packet->payloadType != 8)
            events.push_back(*packet);
    }
    // This has to be an ASSERT, as the loop reads the packets. Event code 11 in all seven also
    // shows that the '5' pressed while ringing was not kept for later.
    ASSERT_EQ(events.size(), 7u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].payloadType, 96) << "the caller's event type";
        EXPECT_EQ(events[i].payload[0], 11) << "#";
        // The marker bit shows where an event begins, so it may be set on the first packet only.
        EXPECT_EQ(events[i].marker, i == 0);
    }
}

TEST(SIPIncomingCall, AnInviteWhileBusyGetsBusyHereAndNothingRings)
{
    SIPCallRig r;
    r.connectIncoming();
    r.h.events.clear();
    // Another Call-ID makes this a new call and not a re-INVITE. It is refused at once, without
    // 100 or 180, and the running call is not disturbed.
    r.deliver(r.invite("second@fritz.box", 1, r.sdp()));
    const Received busy = r.next();
    EXPECT_EQ(busy.message.startLine(), "SIP/2.0 486 Busy Here");
    EXPECT_EQ(tagOf(toOf(busy)).size(), 10u);
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.events.empty());
}

TEST(SIPIncomingCall, APeerReinviteIsAnsweredInTheCallAndTheCallGoesOn)
{
    SIPCallRig r;
    r.connectIncoming();
    r.h.events.clear();
    // The same Call-ID with the next CSeq is a re-INVITE. The sendonly offer is mirrored as
    // recvonly, and the hold is the only event: no new ringing and no second callConnected.
    r.deliver(r.invite("in1@fritz.box", 2, r.sdp({8}, "sendonly")));
    const Received ok = r.next();
    EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
    EXPECT_NE(ok.message.body().find("a=recvonly"), std::string::npos);
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::holdChanged(false, true)});
    EXPECT_TRUE(r.h.client->diagnostics());
}

TEST(SIPIncomingCall, CopiesOfAnEndedCallsInviteNeverRingAgain)
{
    const struct {
        const char* name;
        // Each way of ending has to read all replies it causes, or the checks below would see old
        // ones: one for reject, two for CANCEL (200 and 487), and for the answered call its 200
        // and its BYE.
        std::function<void(SIPCallRig&)> end;
        std::string answer; // to a copy of the INVITE; empty: absorbed
    } cases[] = {
        {"rejected", [](SIPCallRig& r) { r.h.client->reject(); r.next(); }, "SIP/2.0 486 Busy Here"},
        {"cancelled",
         [](SIPCallRig& r) {
             r.deliver(r.request("CANCEL", "in1@fritz.box", 1));
             r.next();
             r.next();
         },
         "SIP/2.0 487 Request Terminated"},
        {"answered, then hung up",
         [](SIPCallRig& r) {
             r.h.client->answer();
             r.next();
             r.h.client->hangUp();
             r.next();
         },
         ""},
    };
    for (const auto& c : cases) {
        // The second pass starts an outgoing call first, so the client has to remember the ended
        // call apart from the one now running.
        for (bool anotherCallRuns : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (anotherCallRuns ? ", another call runs" : ""));
            SIPCallRig r;
            const std::string invite = r.ring();
            c.end(r);
            if (anotherCallRuns)
                r.connectOutgoing();
            r.h.events.clear();

            r.deliver(invite);
            if (c.answer.empty()) {
                EXPECT_TRUE(r.quiet());
            } else {
                EXPECT_EQ(r.next().message.startLine(), c.answer);
                EXPECT_TRUE(r.quiet());
            }
            // A new transaction in the ended dialog is told it is gone.
            r.deliver(r.invite("in1@fritz.box", 2, r.sdp()));
            EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 481 Call/Transaction Does Not Exist");
            EXPECT_TRUE(r.h.events.empty()) << "nothing rang";
            // This looks inside the client: the old INVITE has neither created a call nor removed
            // the one that is running.
            EXPECT_EQ(SIPClientTestPeer(*r.h.client).hasCall(), anotherCallRuns);
        }
    }
}

} // namespace sip_call_incoming_test
} // namespace rz
