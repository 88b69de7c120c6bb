// Holding a connected call and the offers inside it, against a router the test scripts, in
// virtual time: hold and resume by re-INVITE with its resends, give-up, challenges, 491 and
// the failures; hold with music and no signalling; and the peer's re-INVITEs and UPDATEs.

#include "FarEnd.h"
#include "SIPCallRig.h"

#include "media/audio/AudioIO.h"
#include "media/audio/AudioSignals.h"
#include "platform/audio/FakeAudioBackend.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_hold_test {

using test::FarEnd;
using test::headerNames;
using test::SIPCallRig;
using Received = SIPCallRig::Received;

// Compared word for word with the text in `holdFailed`, so a change to the client's wording has to
// be made here as well.
const char* const onlyDuringCall = "Halten ist nur während eines laufenden Gesprächs möglich.";

// Gives the version number in the SDP origin line as text, or an empty string if the body has no
// "o=- " line. Tests use it to see whether an offer or answer counts as new: the number rises when
// the description changes and stays when the same one is sent again.
std::string originVersion(const SIPMessage& message)
{
    const std::string& body = message.body();
    const auto at = body.find("o=- ");
    if (at == std::string::npos)
        return {};
    // Cut to the one line first, so the searches for spaces below cannot run on into the next SDP
    // line. With "o=- 77 2 IN IP4 …" the search from index 4 finds the space after 77, and the
    // text up to the next space is "2".
    const std::string line = body.substr(at, body.find("\r\n", at) - at);
    // "o=- <session> <version> IN IP4 …"
    const auto first = line.find(' ', 4);
    return line.substr(first + 1, line.find(' ', first + 1) - first - 1);
}

// Number and method together, as in "2 INVITE", so one comparison tells a request from its ACK and
// also shows which request an ACK belongs to. A missing header gives "" and fails the comparison
// instead of throwing.
std::string cseqOf(const Received& received)
{
    return received.message.header("cseq").value_or("");
}

// Used for answers as well as offers. The line end is part of the search, so the attribute must
// match as a whole. A body with no direction line gives false for "sendrecv" too, although SDP
// takes that as the default.
bool offers(const Received& received, const std::string& direction)
{
    return received.message.body().find("a=" + direction + "\r\n") != std::string::npos;
}

// Needs a call in progress: `diagnostics()` is empty once the call has ended, and it is
// dereferenced here without a check.
MediaDirection streamDirection(SIPCallRig& r)
{
    return r.h.client->diagnostics()->direction;
}

// A connected call we placed, with the events of setting it up set aside.
struct HeldCall {
    HeldCall() { connect(); }
    // For tests that look at the audio side, such as whether the output is muted; they keep the
    // fake sound system and pass it in.
    explicit HeldCall(std::shared_ptr<AudioBackend> sound) : r(std::move(sound)) { connect(); }
    // Leaves the call connected but not held, despite the type's name. Clearing the events lets a
    // test compare the whole list with what its own steps caused.
    void connect()
    {
        const Received ok = r.connectOutgoing();
        callID = ok.message.header("call-id").value_or("");
        r.h.events.clear();
    }
    // The client's re-INVITE after `setHold`.
    Received hold(bool on)
    {
        // `next()` takes the next message waiting at the router, so a test must have taken earlier
        // ones, ACKs included, or it gets one of those in place of the re-INVITE.
        r.h.client->setHold(on);
        return r.next();
    }

    SIPCallRig r;
    std::string callID;
};

// Follows one hold and one resume through offer, answer and ACK. CSeq and origin version rise
// together, 2 for the hold and 3 for the resume, since both requests carry a changed description.
TEST(SIPHold, HoldAndResumeByReinvite)
{
    HeldCall c;
    SIPCallRig& r = c.r;
    const Received hold = c.hold(true);
    const SIPMessage& m = hold.message;
    EXPECT_EQ(m.startLine(), "INVITE sip:0301234567@127.0.0.1:" + std::to_string(r.router.port()) + " SIP/2.0");
    EXPECT_EQ(headerNames(m), (std::vector<std::string>{"via", "max-forwards", "from", "to", "call-id", "cseq", "contact", "allow",
                                                        "user-agent", "content-type", "content-length"}));
    EXPECT_EQ(cseqOf(hold), "2 INVITE");
    // The peer's tag places the INVITE inside the existing dialog; without it the request would
    // read as a new call.
    EXPECT_EQ(SIPMessage::parameter("tag", m.header("to").value_or("")), "peer1");
    EXPECT_EQ(originVersion(m), "2");
    EXPECT_TRUE(offers(hold, "sendonly"));
    EXPECT_NE(m.body().find(" RTP/AVP 8 0 101\r\n"), std::string::npos) << "an offer, with every codec";
    // Before the peer answers, the call is already silent both ways.
    r.h.run();
    EXPECT_EQ(streamDirection(r), MediaDirection::inactive);
    EXPECT_TRUE(r.h.events.empty());

    // An answer states the direction from the answering side, so "recvonly" is the match for our
    // "sendonly".
    r.respond(hold, 200, "OK", {}, r.sdp({8}, "recvonly"));
    const Received ack = r.next();
    EXPECT_EQ(ack.message.startLine().substr(0, 4), "ACK ");
    EXPECT_EQ(cseqOf(ack), "2 ACK");
    // The first flag is our own hold, the second the peer's; compare `holdChanged(false, true)`
    // where the peer holds.
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::holdChanged(true, false)});
    // The offer said "sendonly", yet the stream stays inactive after the answer: a hold by
    // re-INVITE sends no audio from here.
    EXPECT_EQ(streamDirection(r), MediaDirection::inactive);

    // Holding what is held only says so again.
    r.h.client->setHold(true);
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.h.events.back(), SIPEvent::holdChanged(true, false));

    r.h.events.clear();
    const Received resume = c.hold(false);
    EXPECT_EQ(cseqOf(resume), "3 INVITE");
    EXPECT_EQ(originVersion(resume.message), "3");
    EXPECT_TRUE(offers(resume, "sendrecv"));
    r.h.run();
    EXPECT_TRUE(r.h.events.empty()) << "resuming takes effect with the answer";
    r.respond(resume, 200, "OK", {}, r.sdp({8}, "sendrecv"));
    EXPECT_EQ(cseqOf(r.next()), "3 ACK");
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::holdChanged(false, false)});
    EXPECT_EQ(streamDirection(r), MediaDirection::sendrecv);
    // A retransmitted answer is acknowledged again and changes nothing.
    r.respond(resume, 200, "OK", {}, r.sdp({8}, "sendrecv"));
    // A repeated 200 means the peer may have missed the ACK, so it has to be sent again or the
    // peer would go on repeating its answer.
    EXPECT_EQ(cseqOf(r.next()), "3 ACK");
    EXPECT_EQ(r.eventCount(), 1u);
}

TEST(SIPHold, EveryReofferNamesTheCodecInUseFirst)
{
    // The call's codec comes first in a hold, a resume and an offer the peer asked for, so the
    // peer has no reason to switch codec mid-call; the other codecs follow in our order.
    struct Case {
        // Payload types in the caller's order. The call takes the first one it may use, which is
        // why the first row runs on 0 and the second on 8.
        std::vector<int> callerOffers;
        // The HD setting while the call is set up; `hdLater` is applied once it is connected,
        // before the first re-offer is built.
        bool hd;
        bool hdLater;
        // The end of the media line, from the space before the protocol to the line end, so an
        // extra, missing or swapped codec fails. For {9, 0, 8} the list is 9 first, then 8 and 0
        // in our order, not the caller's 0 and 8.
        std::string media;
    };
    const Case cases[] = {
        {{0, 8}, false, false, " RTP/AVP 0 8 101\r\n"},
        {{8, 0}, false, false, " RTP/AVP 8 0 101\r\n"},
        {{9, 0, 8}, true, true, " RTP/AVP 9 8 0 101\r\n"},
        // HD switched off during the call: the call keeps its codec until it ends.
        {{9, 0, 8}, true, false, " RTP/AVP 9 8 0 101\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        SIPCallRig r(c.hd);
        r.connectIncoming("in1@fritz.box", r.sdp(c.callerOffers));
        r.h.client->setHDEnabled(c.hdLater);
        r.h.client->setHold(true);
        const Received hold = r.next();
        EXPECT_TRUE(offers(hold, "sendonly"));
        EXPECT_NE(hold.message.body().find(c.media), std::string::npos) << hold.message.body();
        // The peer accepts the codec in use, so the resume below starts from the same codec as the
        // hold did.
        r.respond(hold, 200, "OK", {}, r.sdp({c.callerOffers.front()}, "recvonly"));
        r.next(); // the ACK
        r.h.client->setHold(false);
        const Received resume = r.next();
        EXPECT_NE(resume.message.body().find(c.media), std::string::npos) << resume.message.body();
        r.respond(resume, 200, "OK", {}, r.sdp({c.callerOffers.front()}));
        r.next();
        // The peer asks for our offer.
        r.deliver(r.invite("in1@fritz.box", 2, {}));
        // With no SDP in the INVITE, the 200 itself has to carry the offer. The caller's CSeq 2
        // follows its own first INVITE and is independent of the numbers our two re-INVITEs used.
        const Received ok = r.next();
        EXPECT_NE(ok.message.body().find(c.media), std::string::npos) << ok.message.body();
    }
}

// A dialog can have just one INVITE of ours open, so the resume is remembered and sent after the
// ACK that closes the hold. The event list ends with the hold because the resume has not been
// answered yet.
TEST(SIPHold, AResumeAskedForWhileTheHoldIsOpenFollowsItsAnswer)
{
    HeldCall c;
    SIPCallRig& r = c.r;
    const Received hold = c.hold(true);
    r.h.client->setHold(false);
    EXPECT_TRUE(r.quiet());
    r.respond(hold, 200, "OK", {}, r.sdp({8}, "recvonly"));
    EXPECT_EQ(cseqOf(r.next()), "2 ACK");
    const Received resume = r.next();
    EXPECT_EQ(cseqOf(resume), "3 INVITE");
    EXPECT_TRUE(offers(resume, "sendrecv"));
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::holdChanged(true, false)});
}

TEST(SIPHold, AnUnansweredReinviteIsSentSevenTimesAndGivenUpAfterTenSeconds)
{
    HeldCall c;
    SIPCallRig& r = c.r;
    const Received hold = c.hold(true);
    int copies = 0;
    // Forty steps of 250 ms make the ten seconds. Step n ends at (n + 1) × 0.25 s, so odd steps
    // fall on half seconds and step 38 ends at 9.75 s.
    for (int step = 0; step < 40; ++step) {
        r.h.advance(250ms);
        while (r.router.poll()) {
            const Received again = *r.router.take();
            // Resends must be identical to the byte: with the same branch and CSeq the peer can
            // tell a copy from a new request.
            EXPECT_EQ(again.text, hold.text);
            EXPECT_EQ(step % 2, 1) << "every 0.5 s";
            ++copies;
        }
        if (step == 38) {
            EXPECT_TRUE(r.h.events.empty()) << "still waiting at 9.75 s";
        }
    }
    // Six copies and the original taken by `hold` make the seven of the test's name.
    EXPECT_EQ(copies, 6);
    // The failure comes first, then the state that holds again, so a listener ends up showing a
    // call that is not held.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::holdFailed("Die FRITZ!Box hat nicht geantwortet."), SIPEvent::holdChanged(false, false)}));
    EXPECT_EQ(streamDirection(r), MediaDirection::sendrecv) << "the call is back as it was";
    r.h.advance(5s);
    EXPECT_TRUE(r.quiet());
}

// Both sides sent a re-INVITE at once, and a random pause keeps them from colliding again. Several
// seeds are tried because a single pause could fall inside the limits by chance.
TEST(SIPHold, ACollisionIsRetriedWithTheSameOfferAfterARandomPause)
{
    for (std::uint64_t seed : {1, 2, 3, 4}) {
        SCOPED_TRACE(seed);
        SIPCallRig r(false, seed);
        r.connectOutgoing();
        r.h.events.clear();
        r.h.client->setHold(true);
        const Received hold = r.next();
        r.respond(hold, 491, "Request Pending");
        const Received ack = r.next();
        EXPECT_EQ(ack.message.startLine().substr(0, 4), "ACK ");
        EXPECT_EQ(cseqOf(ack), "2 ACK");
        // The ACK to a refusal belongs to the INVITE's own transaction and so shares its branch.
        EXPECT_EQ(test::branchOf(ack.message), test::branchOf(hold.message));
        r.h.advance(499ms);
        EXPECT_TRUE(r.quiet());
        std::optional<Received> again;
        // Together with the quiet 499 ms above, 151 steps of 10 ms reach 2.009 s, so the retry
        // must come between about 0.5 s and 2 s after the refusal.
        for (int step = 0; step < 151 && !again; ++step) {
            r.h.advance(10ms);
            if (r.router.poll())
                again = r.router.take();
        }
        ASSERT_TRUE(again) << "within 2 s";
        EXPECT_EQ(cseqOf(*again), "3 INVITE");
        EXPECT_EQ(again->message.body(), hold.message.body()) << "the same offer, the same version";
        // A collision is not reported as a failure, as the hold is still being tried.
        EXPECT_TRUE(r.h.events.empty());
    }
}

// 481 and 408 tell us the peer no longer has the dialog, so the call ends. Other refusals reject
// just the offer: the call goes on with its earlier direction, and the user sees the status in the
// message.
TEST(SIPHold, AFailedReinviteEndsTheCallOrRestoresTheDirection)
{
    const struct {
        int status;
        std::string reason;
        std::vector<SIPEvent> events;
        bool callGoesOn;
    } cases[] = {
        {481, "Call/Transaction Does Not Exist", {SIPEvent::callEnded("Das Gespräch wurde von der Gegenseite beendet.")}, false},
        {408, "Request Timeout", {SIPEvent::callEnded("Das Gespräch wurde von der Gegenseite beendet.")}, false},
        {488, "Not Acceptable Here", {SIPEvent::holdFailed("Halten nicht möglich (488 Not Acceptable Here)."), SIPEvent::holdChanged(false, false)}, true},
        {500, "Server Internal Error", {SIPEvent::holdFailed("Halten nicht möglich (500 Server Internal Error)."), SIPEvent::holdChanged(false, false)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        HeldCall call;
        SIPCallRig& r = call.r;
        const Received hold = call.hold(true);
        r.respond(hold, c.status, c.reason);
        const Received ack = r.next();
        EXPECT_EQ(ack.message.startLine().substr(0, 4), "ACK ");
        EXPECT_EQ(r.h.events, c.events);
        EXPECT_EQ(r.h.client->diagnostics().has_value(), c.callGoesOn);
        // After the ended calls there are no diagnostics for `streamDirection` to read.
        if (c.callGoesOn) {
            EXPECT_EQ(streamDirection(r), MediaDirection::sendrecv);
        }
        // Longer than the ten seconds after which an unanswered re-INVITE is given up, so a timer
        // left running would show here.
        r.h.advance(15s);
        EXPECT_TRUE(r.quiet()) << "nothing is resent";
    }
}

// Three refusals in a row, with a fresh nonce in each. The first two lead to a repeat with
// credentials under a new CSeq (3, then 4); the third ends the attempt, which keeps a router that
// refuses the password from causing an endless exchange.
TEST(SIPHold, AChallengedReinviteIsRepeatedTwiceWithCredentials)
{
    HeldCall c;
    SIPCallRig& r = c.r;
    const Received hold = c.hold(true);
    r.respond(hold, 407, "Proxy Authentication Required", {"Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"a\""});
    EXPECT_EQ(cseqOf(r.next()), "2 ACK");
    Received again = r.next();
    EXPECT_EQ(cseqOf(again), "3 INVITE");
    EXPECT_TRUE(again.message.header("proxy-authorization"));
    EXPECT_EQ(originVersion(again.message), "2") << "the same offer";
    r.respond(again, 407, "Proxy Authentication Required", {"Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"b\""});
    EXPECT_EQ(cseqOf(r.next()), "3 ACK");
    again = r.next();
    EXPECT_EQ(cseqOf(again), "4 INVITE");
    r.respond(again, 407, "Proxy Authentication Required", {"Proxy-Authenticate: Digest realm=\"fritz.box\", nonce=\"c\""});
    EXPECT_EQ(cseqOf(r.next()), "4 ACK");
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.h.events,
              (std::vector{SIPEvent::holdFailed("Die FRITZ!Box hat die Anmeldung abgelehnt."), SIPEvent::holdChanged(false, false)}));
}

TEST(SIPHold, LocalHoldPlaysTheHoldMusicWithoutSignalling)
{
    auto sound = FakeAudioBackend::withDevices();
    HeldCall c(sound);
    SIPCallRig& r = c.r;
    r.h.client->setHoldMusic(test::pcmTone(400, 8000, 0.5, 0.4f));
    FarEnd far(r.h, r.media);
    r.h.advance(100ms);
    // Discards the audio from before the hold, so that the sample positions below count from the
    // moment the music starts.
    far.heard();

    r.h.client->setLocalHold(true);
    r.h.advance(500ms);
    EXPECT_TRUE(r.quiet()) << "the peer is not asked";
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::holdChanged(true, false)});
    EXPECT_TRUE(r.h.client->audio()->outputMuted()) << "the user no longer hears the peer";
    const auto heard = far.heard();
    // Must stop the test, not just record a failure, as taking a part beyond the end of a span is
    // undefined. At 8000 samples per second, 500 ms is about 4000 samples.
    ASSERT_GE(heard.size(), 3000u);
    EXPECT_GT(test::toneShare(std::span(heard).subspan(0, 3000), 400, 8000), 0.8);
    // The music, then a second of silence, and the music again.
    r.h.advance(1500ms);
    const auto loop = far.heard();
    // This stretch starts 0.5 s into the hold, just as the tone ends. Silence fills samples 0 to
    // 8000, checked from 2000 to 8000, and the tone is back from 8000 to 12000, checked from 9000
    // to 11000. The gaps leave room for delay at the changes.
    ASSERT_GE(loop.size(), 12000u);
    EXPECT_LT(test::rms(std::span(loop).subspan(2000, 6000)), 0.001);
    EXPECT_GT(test::toneShare(std::span(loop).subspan(9000, 2000), 400, 8000), 0.8);

    r.h.client->setLocalHold(false);
    r.h.advance(500ms);
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.h.events.back(), SIPEvent::holdChanged(false, false));
    EXPECT_FALSE(r.h.client->audio()->outputMuted());
    EXPECT_LT(test::toneShare(std::span<const std::int16_t>(far.heard()), 400, 8000), 0.1) << "the music has stopped";
}

// With no music to play, a local hold turns into the signalled one. Its release must then go by
// re-INVITE too, since the peer was told of the hold. The events are the same as with music.
TEST(SIPHold, LocalHoldWithoutMusicHoldsByReinvite)
{
    HeldCall c;
    SIPCallRig& r = c.r;
    r.h.client->setHoldMusic(std::vector<std::int16_t>{});
    r.h.client->setLocalHold(true);
    const Received hold = r.next();
    EXPECT_TRUE(offers(hold, "sendonly"));
    r.respond(hold, 200, "OK", {}, r.sdp({8}, "recvonly"));
    r.next();
    r.h.client->setLocalHold(false);
    const Received resume = r.next();
    EXPECT_TRUE(offers(resume, "sendrecv"));
    r.respond(resume, 200, "OK", {}, r.sdp({8}, "sendrecv"));
    r.next();
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::holdChanged(true, false), SIPEvent::holdChanged(false, false)}));
}

// Tried with no call at all and with one that is ringing. Each refused request gives one
// `holdFailed` and sends nothing, and the ringing call is left as it is.
TEST(SIPHold, HoldingNeedsAConnectedCall)
{
    SIPCallRig r;
    r.h.client->setHold(true);
    r.ring();
    r.h.client->setHold(true);
    r.h.client->setLocalHold(true);
    r.h.run();
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::holdFailed(onlyDuringCall), SIPEvent::incomingCall("0301234567", "Anna"),
                                       SIPEvent::holdFailed(onlyDuringCall), SIPEvent::holdFailed(onlyDuringCall)}));
}

TEST(SIPPeerOffer, ThePeerHoldsAndResumes)
{
    SIPCallRig r;
    r.connectIncoming();
    r.h.events.clear();
    // Kept as text because the copy sent later must be the very same request to count as a
    // retransmission.
    const std::string hold = r.invite("in1@fritz.box", 2, r.sdp({8}, "sendonly"));
    r.deliver(hold);
    const Received ok = r.next();
    EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
    EXPECT_TRUE(ok.message.header("contact"));
    EXPECT_TRUE(offers(ok, "recvonly"));
    EXPECT_NE(ok.message.body().find(" RTP/AVP 8 101\r\n"), std::string::npos) << "an answer with the one codec";
    EXPECT_EQ(originVersion(ok.message), "2") << "the direction changed";
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::holdChanged(false, true)});
    EXPECT_EQ(streamDirection(r), MediaDirection::recvonly) << "our microphone is not sent";

    // A copy gets the same answer and no event; without an ACK the answer goes out nine times.
    r.deliver(hold);
    EXPECT_EQ(r.next().text, ok.text);
    // Twelve steps cover six seconds. The nine are the first answer and these eight; the one drawn
    // out by the copy above is not among them.
    int resent = 0;
    for (int step = 0; step < 12; ++step) {
        r.h.advance(500ms);
        while (r.router.poll()) {
            EXPECT_EQ(r.router.take()->text, ok.text);
            ++resent;
        }
    }
    EXPECT_EQ(resent, 8);
    EXPECT_EQ(r.eventCount(), 1u);

    // CSeq 2 was never acknowledged, but six seconds on this no longer blocks a new offer. Right
    // after our 200 it would get a 500, as in the test of refused offers.
    r.deliver(r.invite("in1@fritz.box", 3, r.sdp({8}, "sendrecv")));
    const Received resumed = r.next();
    EXPECT_TRUE(offers(resumed, "sendrecv"));
    EXPECT_EQ(originVersion(resumed.message), "3");
    r.deliver(r.request("ACK", "in1@fritz.box", 3));
    r.h.advance(2s);
    EXPECT_TRUE(r.quiet()) << "the ACK stopped the resends";
    EXPECT_EQ(r.h.events.back(), SIPEvent::holdChanged(false, false));
    EXPECT_EQ(streamDirection(r), MediaDirection::sendrecv);
}

TEST(SIPPeerOffer, AReinviteWithoutOfferIsAnsweredWithOursAndTheAckCarriesTheAnswer)
{
    SIPCallRig r;
    r.connectIncoming();
    r.h.events.clear();
    r.deliver(r.invite("in1@fritz.box", 2, {}));
    const Received ok = r.next();
    EXPECT_NE(ok.message.body().find(" RTP/AVP 8 0 101\r\n"), std::string::npos) << "our offer";
    EXPECT_TRUE(offers(ok, "sendrecv"));
    r.deliver(r.request("ACK", "in1@fritz.box", 2, {}, r.sdp({8}, "sendonly")));
    // Two events for one exchange: the first still shows the call as not held, the second follows
    // from the "sendonly" in the ACK.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::holdChanged(false, false), SIPEvent::holdChanged(false, true)}));

    // An ACK without a usable answer leaves the media as they are.
    r.deliver(r.invite("in1@fritz.box", 3, {}));
    r.next();
    r.deliver(r.request("ACK", "in1@fritz.box", 3));
    EXPECT_EQ(r.h.events.back(), SIPEvent::holdChanged(false, true));
    // The third event repeats the peer's hold, so an exchange that changes nothing is still
    // reported.
    EXPECT_EQ(r.eventCount(), 3u);
    EXPECT_EQ(streamDirection(r), MediaDirection::recvonly);
}

// Goes through the states in which an offer from the peer must wait or fail: our re-INVITE open
// (491), no common codec (488), and our own answer not yet acknowledged (500). The peer's CSeq
// rises with each request, since a lower number would be out of order.
TEST(SIPPeerOffer, OffersThatCannotBeTakenNowAreRefusedAndChangeNothing)
{
    HeldCall c;
    SIPCallRig& r = c.r;
    const std::string callID = c.callID;
    const Received hold = c.hold(true);
    // While our re-INVITE is open.
    r.deliver(r.request("UPDATE", callID, 7));
    // An UPDATE without a body makes no offer, so it cannot collide with ours and is accepted even
    // now.
    const Received update = r.next();
    EXPECT_EQ(update.message.startLine(), "SIP/2.0 200 OK");
    EXPECT_TRUE(update.message.body().empty());
    EXPECT_TRUE(update.message.header("contact"));
    r.deliver(r.request("UPDATE", callID, 8, {}, r.sdp({8}, "sendonly")));
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 491 Request Pending");
    r.deliver(r.request("INVITE", callID, 9, {}, r.sdp({8}, "sendonly")));
    const Received pending = r.next();
    EXPECT_EQ(pending.message.startLine(), "SIP/2.0 491 Request Pending");
    EXPECT_FALSE(pending.message.header("contact"));
    // The refusals must leave our own re-INVITE untouched: its answer is still taken, and the call
    // is held from here on.
    r.respond(hold, 200, "OK", {}, r.sdp({8}, "recvonly"));
    r.next();
    r.h.events.clear();

    // An offer without a codec we may use.
    r.deliver(r.request("INVITE", callID, 10, {}, r.sdp({18}, "sendrecv")));
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 488 Not Acceptable Here");
    EXPECT_TRUE(r.h.events.empty());

    // While our answer to the peer's re-INVITE waits for its ACK.
    r.deliver(r.request("INVITE", callID, 11, {}, r.sdp({8}, "sendrecv")));
    const Received ok = r.next();
    EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
    r.deliver(r.request("INVITE", callID, 12, {}, r.sdp({8}, "sendonly")));
    const Received busy = r.next();
    EXPECT_EQ(busy.message.startLine(), "SIP/2.0 500 Server Internal Error");
    // Tells the peer to try again after a second, by when the ACK should have arrived.
    EXPECT_EQ(busy.message.header("retry-after"), "1");
    // The same tag in both keeps the refusal inside the dialog.
    EXPECT_EQ(SIPMessage::parameter("tag", busy.message.header("to").value_or("")),
              SIPMessage::parameter("tag", ok.message.header("to").value_or("")));
    // A resume asked for meanwhile waits for that ACK.
    r.h.client->setHold(false);
    EXPECT_TRUE(r.quiet());
    // CSeq 11 names the INVITE we accepted; the refused 12 is not the one the resume is waiting
    // for.
    r.deliver(r.request("ACK", callID, 11));
    const Received resume = r.next();
    EXPECT_EQ(resume.message.startLine().substr(0, 7), "INVITE ");
    EXPECT_TRUE(offers(resume, "sendrecv"));
}

// HD is allowed from the start, but the first offer leads to a narrowband call, so the switch
// comes from the peer's second offer alone. `run()` is needed before the audio is looked at, both
// after connecting and after the change.
TEST(SIPPeerOffer, ACodecChangeRestartsTheEngineAtTheNewRate)
{
    auto sound = FakeAudioBackend::withDevices();
    SIPCallRig r(sound, true);
    r.connectIncoming();
    r.h.run();
    EXPECT_FALSE(r.h.client->audio()->wideband());
    r.h.events.clear();
    r.deliver(r.invite("in1@fritz.box", 2, r.sdp({9, 8})));
    EXPECT_NE(r.next().message.body().find(" RTP/AVP 9 101\r\n"), std::string::npos);
    r.h.run();
    EXPECT_TRUE(r.h.client->audio()->wideband());
    EXPECT_TRUE(r.h.client->audio()->stats().running);
    // The codec is reported before the hold state, and the hold state is reported even though the
    // direction did not change.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::codecInfo(true), SIPEvent::holdChanged(false, false)}));
}

} // namespace sip_call_hold_test
} // namespace rz
