// A second caller during a call, against a router the test scripts, in virtual time: call
// waiting with its time limit, accepting, rejecting and forwarding the waiting caller,
// swapping between the current and the held call, and what happens to either when the other
// ends. Each caller's media go to a tap of their own.

#include "FarEnd.h"
#include "SIPCallRig.h"

#include "media/audio/AudioIO.h"
#include "media/audio/AudioSignals.h"
#include "platform/audio/FakeAudioBackend.h"
#include "sip/SDPInfo.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_waiting_test {

using test::FarEnd;
using test::SIPCallRig;
using test::tagOf;
using Received = SIPCallRig::Received;
using Slot = SIPClientTestPeer::Slot;

// The INVITE, ACK and BYE sent for Bert all carry this From. In SIP the tag helps to identify the
// dialog, so a different tag in a later request would no longer match his call. The events report
// the number and the display name as "0409876543" and "Bert".
const char* const bertFrom = "\"Bert\" <sip:0409876543@fritz.box>;tag=b";

// Half a second at 8000 samples a second gives 4000 samples of tone at 400 Hz. The sample windows
// in the tests below rely on this length.
std::vector<std::int16_t> holdMelody()
{
    return test::pcmTone(400, 8000, 0.5, 0.4f);
}

// The 4000 samples have the constant value 1000, so no tone of the tests is mistaken for the
// announcement. The recording limit of 30 seconds is long enough not to end a call by itself; the
// test that needs the limit lowers it.
AnnouncementPlan busyPlan(AnnouncementAction action = AnnouncementAction::record)
{
    AnnouncementPlan plan;
    plan.samples.assign(4000, 1000);
    plan.action = action;
    plan.maxRecordingSeconds = 30;
    plan.beep = false;
    return plan;
}

// Anna's call is connected; Bert is the second caller.
struct TwoCallers {
    // Members are initialised in the order of their declaration, not of this list. The rig needs
    // the sound backend, and Bert's far end needs his tap, so those two must stay declared ahead
    // of their users.
    explicit TwoCallers(std::optional<int> waitingSeconds = 30, bool hd = false)
        : sound(FakeAudioBackend::withDevices()), r(sound, hd), anna(r.h, r.media), bert(r.h, bertTap)
    {
        // Set before Anna's call connects, so that the setting is in place whenever Bert calls.
        r.h.client->setCallWaitingSeconds(waitingSeconds);
        r.connectIncoming();
        r.h.run();
        // Drops the events of Anna's call being set up. The tests compare the whole event list, so
        // anything left here would shift their indexes and counts.
        r.h.events.clear();
    }
    // The SDP names the port of Bert's own tap, which keeps his media apart from Anna's. With the
    // defaults, two calls give the same Call-ID and CSeq 1, so the second INVITE counts as a
    // retransmission of the first.
    std::string bertInvite(std::int64_t cseq = 1, const std::vector<int>& payloads = {8, 0})
    {
        return r.invite("wait@fritz.box", cseq, r.sdp(payloads, "sendrecv", 101, "127.0.0.1", bertTap.address().port), bertFrom);
    }
    // Bert calls; the client's 180 Ringing.
    Received ringBert(const std::vector<int>& payloads = {8, 0})
    {
        // Each call to next() takes one message from the client, so the 100 Trying has to be taken
        // before the 180 Ringing can be read.
        r.deliver(bertInvite(1, payloads));
        EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 100 Trying");
        const Received ringing = r.next();
        EXPECT_EQ(ringing.message.startLine(), "SIP/2.0 180 Ringing");
        return ringing;
    }
    // Accepts Bert; the client's 200 OK to him, acknowledged.
    Received acceptBert()
    {
        r.h.client->acceptWaiting();
        const Received ok = r.next();
        // The To is copied from the 200 OK because it carries the client's tag; an ACK without
        // that tag would not belong to the accepted dialog. CSeq 1 repeats the number of the
        // INVITE, as SIP demands of an ACK.
        r.deliver(r.request("ACK", "wait@fritz.box", 1, {"From: " + std::string(bertFrom), "To: " + ok.message.header("to").value_or("")}));
        r.h.run();
        return ok;
    }
    // CSeq 9 is above the 1 of Bert's INVITE, since a new request within a dialog needs a higher
    // number than the one before it. The From decides whose hang-up this is, together with the
    // Call-ID.
    std::string bye(const std::string& callID, const std::string& from)
    {
        return r.request("BYE", callID, 9, {"From: " + from});
    }
    SIPClientTestPeer peer() { return SIPClientTestPeer(*r.h.client); }
    // The tests use the local port as the identity of a call: whichever call is current, its
    // stream's port is returned. A current call with a stream must exist, as the pointer is not
    // checked.
    std::uint16_t currentPort() { return peer().callStream()->localPort(); }

    // Declared ahead of the rig, which is built from it, and therefore also destroyed after it.
    std::shared_ptr<FakeAudioBackend> sound;
    SIPCallRig r;
    // Bert's far end is constructed with this tap, so the tap has to come first here.
    test::WireTap bertTap;
    FarEnd anna;
    FarEnd bert;
};

// Accepting is checked from four sides: the signalling towards Bert, the events, the choice of
// streams and the sound that each party gets.
TEST(SIPCallWaiting, AcceptingParksTheFirstCallWithTheHoldMusic)
{
    TwoCallers t;
    SIPCallRig& r = t.r;
    r.h.client->setHoldMusic(holdMelody());
    const Received ringing = t.ringBert();
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::callWaiting("0409876543", "Bert")});
    // A copy of Bert's INVITE rings on and makes nothing new.
    r.deliver(t.bertInvite());
    const Received again = r.next();
    EXPECT_EQ(again.message.startLine(), "SIP/2.0 180 Ringing");
    // An unchanged tag shows that the copy was matched to the caller already waiting, and did not
    // open a second dialog.
    EXPECT_EQ(tagOf(again), tagOf(ringing));
    EXPECT_EQ(r.eventCount(), 1u);

    const std::uint16_t annaPort = t.currentPort();
    // Taken before the switch, so that the later comparison shows whether an output was opened or
    // closed on the way.
    const std::size_t outputs = t.sound->openOutputs().size();
    // Both mutes are switched on just to see that accepting Bert clears them; a new call must not
    // begin silent because of the previous one.
    r.h.client->audio()->setInputMuted(true);
    r.h.client->audio()->setOutputMuted(true);
    r.h.events.clear();
    const Received ok = t.acceptBert();
    EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
    EXPECT_EQ(ok.message.header("call-id"), "wait@fritz.box");
    EXPECT_EQ(tagOf(ok), tagOf(ringing));
    EXPECT_TRUE(r.quiet()) << "Anna's peer is not asked";
    // The flag of callsSwapped is true when a waiting caller was accepted. The swap test below
    // gets false from swapCalls().
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::codecInfo(false), SIPEvent::callsSwapped(true), SIPEvent::holdChanged(false, false)}));
    EXPECT_EQ(t.currentPort(), SDPInfo::parse(ok.message.body()).value_or(SDPInfo{}).port) << "the diagnostics follow Bert";
    EXPECT_EQ(t.peer().stream(Slot::held)->localPort(), annaPort);
    EXPECT_TRUE(r.h.client->audio()->stats().running);
    EXPECT_EQ(t.sound->openOutputs().size(), outputs) << "the same rate: the engine runs on";
    EXPECT_FALSE(r.h.client->audio()->inputMuted());
    EXPECT_FALSE(r.h.client->audio()->outputMuted());

    // Anna hears the music, then a second of silence, and the music again.
    t.anna.heard();
    r.h.advance(1500ms);
    const auto heard = t.anna.heard();
    // 1500 ms at 8000 samples a second are 12000 samples, of which 1000 may be missing. The
    // assertion must stop the test, since the second window below reaches up to sample 5000 + 6000
    // = 11000 and would otherwise run past the end.
    ASSERT_GE(heard.size(), 11000u);
    // The tone covers about samples 0 to 3999, so the window from 500 to 3499 lies inside it with
    // room on both sides.
    EXPECT_GT(test::toneShare(std::span(heard).subspan(500, 3000), 400, 8000), 0.8);
    // The pause runs from about sample 4000 to 11999, and the window from 5000 to 10999 keeps
    // clear of both edges.
    EXPECT_LT(test::rms(std::span(heard).subspan(5000, 6000)), 0.001);
    // What Anna says is not played any more; what Bert says is.
    t.sound->clearPlayed();
    // Anna speaks into the held stream, whereas Bert speaks into the current one below. Both use
    // the same tone and length, so the slot alone makes the difference.
    t.anna.say(t.peer().stream(Slot::held), 700, 25);
    EXPECT_LT(test::rms(std::span<const float>(t.sound->played())), 0.001);
    t.bert.say(t.peer().callStream(), 700, 25);
    EXPECT_GT(test::rms(std::span<const float>(t.sound->played())), 0.05);
}

TEST(SIPCallWaiting, AcceptingAWidebandCallDuringANarrowbandOneRestartsTheEngine)
{
    TwoCallers t(30, true);
    SIPCallRig& r = t.r;
    // The precondition of the whole test: had Anna's call been wideband already, the change of
    // rate could not be observed.
    ASSERT_FALSE(r.h.client->audio()->wideband());
    // Payload type 9 is G.722 and 8 is PCMA in the static RTP table. Bert names the wideband codec
    // first and leaves a narrowband one as fallback.
    t.ringBert({9, 8});
    r.h.events.clear();
    t.acceptBert();
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::codecInfo(true), SIPEvent::callsSwapped(true), SIPEvent::holdChanged(false, false)}));
    EXPECT_TRUE(r.h.client->audio()->wideband());
    EXPECT_TRUE(r.h.client->audio()->stats().running);
}

TEST(SIPCallWaiting, TurningTheWaitingCallerAway)
{
    // Each row sets up the client, rejects in one of three ways and says whether Bert hears an
    // announcement. Without an argument the client's busy plan is used, a plan passed in works
    // without one, and an empty optional means plain busy even though a busy plan is set. A taken
    // secondary slot turns both kinds of announcement into busy.
    const struct {
        const char* name;
        bool busyPlanSet;
        bool secondaryTaken;
        std::function<void(SIPClient&)> reject;
        bool announced;
    } cases[] = {
        {"busy announcement", true, false, [](SIPClient& c) { c.rejectWaiting(); }, true},
        {"busy", false, false, [](SIPClient& c) { c.rejectWaiting(); }, false},
        {"a plan of its own", false, false, [](SIPClient& c) { c.rejectWaiting(busyPlan(AnnouncementAction::ringThrough)); }, true},
        {"no plan", true, false, [](SIPClient& c) { c.rejectWaiting(std::optional<AnnouncementPlan>{}); }, false},
        {"a plan while another caller hears one", true, true, [](SIPClient& c) { c.rejectWaiting(busyPlan()); }, false},
        {"busy announcement while another caller hears one", true, true, [](SIPClient& c) { c.rejectWaiting(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoCallers t;
        SIPCallRig& r = t.r;
        if (c.busyPlanSet)
            r.h.client->setBusyPlan(busyPlan());
        if (c.secondaryTaken) {
            const std::string other = r.invite("other@fritz.box", 1, r.sdp(), "<sip:0401111111@fritz.box>;tag=o");
            // The other caller is put straight into the secondary slot through the test peer, so
            // that the waiting slot stays free for Bert.
            ASSERT_TRUE(t.peer().placeIncoming(Slot::secondary, *SIPMessage::parse(other), r.router.address(), true));
            r.next();
        }
        const Received ringing = t.ringBert();
        r.h.events.clear();
        c.reject(*r.h.client);
        const Received answer = r.next();
        EXPECT_EQ(answer.message.header("call-id"), "wait@fritz.box");
        EXPECT_EQ(tagOf(answer), tagOf(ringing));
        // An announcement needs a connected dialog, hence 200 OK; otherwise the INVITE ends with
        // 486.
        EXPECT_EQ(answer.message.startLine(), c.announced ? "SIP/2.0 200 OK" : "SIP/2.0 486 Busy Here");
        EXPECT_EQ(r.h.events, std::vector{SIPEvent::waitingEnded("0409876543", "Bert", c.announced)});
        EXPECT_FALSE(t.peer().occupied(Slot::waiting));
        EXPECT_TRUE(r.h.client->diagnostics()) << "Anna's call goes on";
        if (c.announced) {
            // Bert now hears the announcement on a dialog of his own, which records him.
            r.deliver(r.request("ACK", "wait@fritz.box", 1, {"From: " + std::string(bertFrom), "To: " + answer.message.header("to").value_or("")}));
            // Time for the announcement to play out, so that what Bert says next falls into the
            // recording.
            r.h.advance(1020ms);
            t.bert.say(t.peer().stream(Slot::secondary), 700, 100);
            r.deliver(t.bye("wait@fritz.box", bertFrom));
            r.next();
            // waitingEnded came first, and the BYE adds the recording and the handled busy call.
            // The assertion guards the indexes 1 and 2 used below.
            ASSERT_EQ(r.eventCount(), 3u);
            EXPECT_TRUE(r.h.events[1].as<SIPEvent::VoicemailRecorded>());
            EXPECT_TRUE(r.h.events[1].as<SIPEvent::VoicemailRecorded>()->whileBusy);
            EXPECT_EQ(r.h.events[2], SIPEvent::busyCallHandled("0409876543", "Bert"));
        }
    }
}

TEST(SIPCallWaiting, TheCallerWaitsAtLeastFiveSeconds)
{
    // Settings of 0 and 3 are raised to 5 seconds, while 5 and 30 apply as they are. The row with
    // a busy plan shows that running out of time is treated like rejectWaiting() without an
    // argument.
    const struct {
        int setting;
        double waits;
        bool busyPlanSet;
    } cases[] = {{0, 5, false}, {3, 5, false}, {5, 5, true}, {30, 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        TwoCallers t(c.setting);
        SIPCallRig& r = t.r;
        if (c.busyPlanSet)
            r.h.client->setBusyPlan(busyPlan());
        t.ringBert();
        // Stops 10 ms short of the limit, for example at 4.99 s for a setting of 3. Silence here
        // and an answer after the next 10 ms pin the limit from both sides.
        r.h.advance(std::chrono::duration<double>(c.waits - 0.01));
        EXPECT_TRUE(r.quiet());
        r.h.advance(10ms);
        EXPECT_EQ(r.next().message.startLine(), c.busyPlanSet ? "SIP/2.0 200 OK" : "SIP/2.0 486 Busy Here");
        EXPECT_EQ(r.h.events,
                  (std::vector{SIPEvent::callWaiting("0409876543", "Bert"), SIPEvent::waitingEnded("0409876543", "Bert", c.busyPlanSet)}));
    }
}

TEST(SIPCallWaiting, SwappingTwiceReturnsToTheFirstArrangement)
{
    TwoCallers t;
    SIPCallRig& r = t.r;
    r.h.client->setHoldMusic(holdMelody());
    const std::uint16_t annaPort = t.currentPort();
    t.ringBert();
    t.acceptBert();
    const std::uint16_t bertPort = t.currentPort();
    r.h.events.clear();

    r.h.client->swapCalls();
    r.h.run();
    // A swap concerns the client's own audio and needs no SIP message to either party.
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::codecInfo(false), SIPEvent::callsSwapped(false), SIPEvent::holdChanged(false, false)}));
    EXPECT_EQ(t.currentPort(), annaPort);
    // Now Bert hears the music and Anna no longer does.
    t.anna.heard();
    t.bert.heard();
    // 400 ms is shorter than the half second of tone, so the window does not reach the pause of
    // the melody.
    r.h.advance(400ms);
    EXPECT_GT(test::toneShare(std::span<const std::int16_t>(t.bert.heard()), 400, 8000), 0.8);
    EXPECT_LT(test::toneShare(std::span<const std::int16_t>(t.anna.heard()), 400, 8000), 0.1);

    r.h.client->swapCalls();
    r.h.run();
    // Three events for each swap, so index 4 is callsSwapped of the second one. It is false again:
    // the flag does not alternate with the swaps.
    EXPECT_EQ(r.h.events.size(), 6u);
    EXPECT_EQ(r.h.events[4], SIPEvent::callsSwapped(false));
    EXPECT_EQ(t.currentPort(), bertPort);
}

TEST(SIPCallWaiting, WhenTheCurrentCallEnds)
{
    {
        // The waiting caller is not connected: busy, after the end is reported.
        TwoCallers t;
        t.ringBert();
        t.r.h.events.clear();
        // Call-ID and tag must be those under which the rig connected Anna, otherwise the BYE
        // would not match her call.
        t.r.deliver(t.bye("in1@fritz.box", "\"Anna\" <sip:0301234567@fritz.box>;tag=caller1"));
        EXPECT_EQ(t.r.next().message.startLine(), "SIP/2.0 200 OK");
        EXPECT_EQ(t.r.next().message.startLine(), "SIP/2.0 486 Busy Here");
        EXPECT_EQ(t.r.h.events, (std::vector{SIPEvent::callEnded(std::nullopt), SIPEvent::waitingEnded("0409876543", "Bert", false)}));
        EXPECT_FALSE(t.r.h.client->diagnostics());
    }
    {
        // The held call comes back, without its music, with the audio.
        TwoCallers t;
        t.r.h.client->setHoldMusic(holdMelody());
        const std::uint16_t annaPort = t.currentPort();
        t.ringBert();
        t.acceptBert();
        t.r.h.events.clear();
        t.r.deliver(t.bye("wait@fritz.box", bertFrom));
        t.r.next();
        // callEnded has to come before heldResumed, so that a listener has finished with Bert's
        // call when Anna's becomes the current one.
        EXPECT_EQ(t.r.h.events, (std::vector{SIPEvent::callEnded(std::nullopt), SIPEvent::codecInfo(false), SIPEvent::heldResumed(),
                                             SIPEvent::holdChanged(false, false)}));
        EXPECT_EQ(t.currentPort(), annaPort);
        EXPECT_FALSE(t.peer().occupied(Slot::held));
        // Lets the resumed call run a little before the music is measured, so that audio from the
        // moment of the change does not count.
        t.r.h.advance(100ms);
        EXPECT_TRUE(t.r.h.client->audio()->stats().running);
        t.anna.heard();
        t.r.h.advance(400ms);
        EXPECT_LT(test::toneShare(std::span<const std::int16_t>(t.anna.heard()), 400, 8000), 0.1) << "the music has stopped";
        t.sound->clearPlayed();
        t.anna.say(t.peer().callStream(), 700, 25);
        EXPECT_GT(test::rms(std::span<const float>(t.sound->played())), 0.05) << "Anna is heard again";
    }
    {
        // The held peer hangs up: only the held call ends.
        TwoCallers t;
        t.ringBert();
        t.acceptBert();
        t.r.h.events.clear();
        t.r.deliver(t.bye("in1@fritz.box", "\"Anna\" <sip:0301234567@fritz.box>;tag=caller1"));
        t.r.next();
        // The held call has an event of its own. A callEnded here would tell listeners that the
        // conversation with Bert was over.
        EXPECT_EQ(t.r.h.events, std::vector{SIPEvent::heldEnded()});
        EXPECT_TRUE(t.r.h.client->diagnostics());
        EXPECT_FALSE(t.peer().occupied(Slot::held));
    }
}

TEST(SIPCallWaiting, AHeldCallThatHungUpIsNeverTakenBack)
{
    // Bert's call records a message while Anna waits on hold; Anna hangs up meanwhile.
    TwoCallers t;
    SIPCallRig& r = t.r;
    t.ringBert();
    t.acceptBert();
    AnnouncementPlan plan = busyPlan();
    // Short enough for the recording limit to end the call within the loop below.
    plan.maxRecordingSeconds = 3;
    r.h.client->playAnnouncementInCall(plan);
    r.h.advance(1020ms);
    r.deliver(t.bye("in1@fritz.box", "\"Anna\" <sip:0301234567@fritz.box>;tag=caller1"));
    r.next();
    EXPECT_FALSE(t.peer().occupied(Slot::held));
    r.h.events.clear();
    std::optional<Received> bye;
    // Bert keeps talking in small portions until the client sends something. The bound of 200
    // steps makes a BYE that never comes fail at the assertion instead of looping forever.
    for (int step = 0; step < 200 && !bye; ++step) {
        t.bert.say(t.peer().callStream(), 700, 1);
        if (r.router.poll())
            bye = r.router.take();
    }
    ASSERT_TRUE(bye);
    EXPECT_TRUE(bye->message.startLine().starts_with("BYE ")) << "the limit ended Bert's call";
    // Exactly two events: a heldResumed among them would mean that Anna's finished call had been
    // taken back.
    ASSERT_EQ(r.eventCount(), 2u);
    EXPECT_TRUE(r.h.events[0].as<SIPEvent::VoicemailRecorded>());
    EXPECT_EQ(r.h.events[1], SIPEvent::callEnded(std::nullopt));
    EXPECT_FALSE(r.h.client->diagnostics()) << "no call is left";
}

TEST(SIPCallWaiting, OnlyOneCallerWaitsAndOnlyDuringAConversation)
{
    // Each step brings a fresh rig into a state in which a further caller must not wait. It also
    // takes the answers it causes, because the test expects the next message to be the one to
    // Bert.
    const struct {
        const char* name;
        std::function<void(SIPCallRig&)> before;
    } cases[] = {
        {"the current call rings", [](SIPCallRig& r) { r.ring(); }},
        {"the current call is being dialled", [](SIPCallRig& r) { r.dial(); }},
        {"an announcement answered the current call",
         [](SIPCallRig& r) {
             r.ring();
             r.h.client->answerWithAnnouncement(busyPlan());
             r.next();
         }},
        {"a caller waits",
         [](SIPCallRig& r) {
             r.connectIncoming();
             r.deliver(r.invite("first@fritz.box", 1, r.sdp(), "<sip:0401111111@fritz.box>;tag=f"));
             r.next();
             r.next();
         }},
        {"a call is held",
         [](SIPCallRig& r) {
             r.connectIncoming();
             r.deliver(r.invite("first@fritz.box", 1, r.sdp(), "<sip:0401111111@fritz.box>;tag=f"));
             r.next();
             r.next();
             r.h.client->acceptWaiting();
             r.next();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIPCallRig r;
        // Call waiting is on in all cases, so the refusal comes from the state of the client and
        // not from the setting.
        r.h.client->setCallWaitingSeconds(30);
        c.before(r);
        r.h.events.clear();
        r.deliver(r.invite("wait@fritz.box", 1, r.sdp(), bertFrom));
        const Received busy = r.next();
        EXPECT_EQ(busy.message.startLine(), "SIP/2.0 486 Busy Here");
        // Even a refused caller gets a tag of ten characters in the To.
        EXPECT_EQ(tagOf(busy).size(), 10u);
        EXPECT_TRUE(r.h.events.empty());
    }
}

TEST(SIPCallWaiting, OperationsThatDoNotFitDoNothing)
{
    TwoCallers t;
    SIPCallRig& r = t.r;
    // Anna's call is connected, but nobody waits and nothing is held, so none of these five calls
    // has anything to act on. They must neither send a message nor report an event.
    r.h.client->acceptWaiting();
    r.h.client->rejectWaiting();
    r.h.client->rejectWaiting(busyPlan());
    r.h.client->swapCalls();
    r.h.client->forwardWaiting("0307654321");
    r.h.run();
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.events.empty());
}

} // namespace sip_call_waiting_test
} // namespace rz
