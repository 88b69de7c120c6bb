// Calls the client answers with an announcement, announcements played into a running call,
// and the busy announcement for a second caller, against a router the test scripts and a far
// end that speaks a tone, in virtual time: what the caller hears, what is recorded, when the
// call ends, and the events in their order.

#include "FarEnd.h"
#include "SIPCallRig.h"

#include "media/audio/AudioIO.h"
#include "media/audio/AudioSignals.h"
#include "platform/audio/FakeAudioBackend.h"
#include "sip/SDPInfo.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_announcement_test {

using test::FarEnd;
using test::SIPCallRig;
using Received = SIPCallRig::Received;
using Slot = SIPClientTestPeer::Slot;

// The texts of the client's phase events, compared whole, so a change of wording in the client has
// to be made here too.
const char* const playing = "Ansage läuft …";
const char* const recording = "Nachricht wird aufgenommen …";
const char* const callerWaits = "Ansage beendet – Anrufer wartet auf dich";

// Half a second of 440 Hz as the greeting.
AnnouncementPlan plan(AnnouncementAction action, int maxSeconds = 30, bool beep = false, bool resumeAfter = false)
{
    AnnouncementPlan plan;
    // At 8000 Hz this is 4000 samples, or 25 frames of 20 ms; the step counts and sample ranges in
    // the tests below are built on that length.
    plan.samples = test::pcmTone(440, 8000, 0.5, 0.4f);
    plan.action = action;
    plan.maxRecordingSeconds = maxSeconds;
    plan.beep = beep;
    plan.resumeAfter = resumeAfter;
    return plan;
}

bool isBye(const Received& received)
{
    // The blank ends the method name; a response starts with its SIP version and never matches.
    return received.message.startLine().starts_with("BYE ");
}

// An incoming call answered with `plan`, the 200 OK acknowledged, the events set aside.
struct AnsweredCall {
    explicit AnsweredCall(const AnnouncementPlan& plan) : r(FakeAudioBackend::withDevices()), far(r.h, r.media)
    {
        r.ring();
        // Drops the events of the ringing, so that the announcement's first phase is event 0 in
        // the tests.
        r.h.events.clear();
        r.h.client->answerWithAnnouncement(plan);
        ok = r.next();
        // The ACK repeats the To header of the 200 OK, so the answer has to be read first.
        r.deliver(r.request("ACK", "in1@fritz.box", 1, {"To: " + ok.message.header("to").value_or("")}));
    }
    std::shared_ptr<RTPStream> stream() { return SIPClientTestPeer(*r.h.client).callStream(); }
    // Runs the clock in 20 ms steps until the greeting has ended; the steps it took.
    int untilGreetingEnds()
    {
        for (int step = 1; step <= 200; ++step) {
            r.h.advance(20ms);
            // The first event is the phase for the playing greeting; a second one means that the
            // greeting is over. The 200 steps allow four seconds, where one is expected.
            if (r.eventCount() > 1)
                return step;
        }
        ADD_FAILURE() << "the greeting never ended";
        return 0;
    }
    // The far end speaks until the client hangs up; the 20 ms steps that took.
    int speakUntilBye(double frequency, int limit)
    {
        for (int step = 1; step <= limit; ++step) {
            // One frame at a time, so that the router is looked at after each 20 ms and the
            // returned count is exact to a step. 0 means that no BYE came within `limit`.
            far.say(stream(), frequency, 1);
            if (r.router.poll()) {
                const Received bye = *r.router.take();
                EXPECT_TRUE(isBye(bye)) << bye.message.startLine();
                return step;
            }
        }
        return 0;
    }
    const SIPEvent::VoicemailRecorded* message() const
    {
        // The result points into the list of events and is good only until that list is changed.
        // Tests compare it with the pointer from a given position to show that the message is that
        // very event.
        for (const SIPEvent& event : r.h.events) {
            if (auto recorded = event.as<SIPEvent::VoicemailRecorded>())
                return recorded;
        }
        return nullptr;
    }

    // Declared before `far`, which is built from its parts.
    SIPCallRig r;
    FarEnd far;
    Received ok;
};

TEST(SIPAnnouncement, TheCallerHearsTheGreetingAndIsRecordedUntilHangingUp)
{
    AnsweredCall call(plan(AnnouncementAction::record));
    SIPCallRig& r = call.r;
    EXPECT_EQ(call.ok.message.startLine(), "SIP/2.0 200 OK");
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::announcementPhase(playing)}) << "not connected to the user";
    EXPECT_FALSE(r.h.client->audio()->stats().running) << "the engine stays off";

    // Half a second of silence, then the greeting.
    const int steps = call.untilGreetingEnds();
    // 25 steps of silence and 25 of greeting.
    EXPECT_EQ(steps, 50);
    const auto heard = call.far.heard();
    ASSERT_GE(heard.size(), 7600u);
    // The greeting starts at sample 4000. The two windows keep 200 samples away from that edge,
    // one ending at 3800 and the other starting at 4200.
    EXPECT_LT(test::rms(std::span(heard).subspan(0, 3800)), 0.001);
    EXPECT_GT(test::toneShare(std::span(heard).subspan(4200, 3400), 440, 8000), 0.8);
    EXPECT_EQ(r.h.events.back(), SIPEvent::announcementPhase(recording));

    // 100 frames of 160 samples, 16000 in all, which is the upper bound for the message below.
    call.far.say(call.stream(), 1000, 100);
    r.deliver(r.request("BYE", "in1@fritz.box", 2));
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 200 OK");
    ASSERT_EQ(r.eventCount(), 4u);
    const auto* message = call.message();
    ASSERT_TRUE(message);
    // The expected event borrows the message's own samples, so this checks the number, the name,
    // the busy flag and the place in the order; the sound is checked separately below.
    EXPECT_EQ(r.h.events[2], SIPEvent::voicemailRecorded("0301234567", "Anna", message->samples, false));
    EXPECT_EQ(r.h.events[3], SIPEvent::callEnded(std::nullopt));
    // Two seconds spoken, less what still waited in the jitter buffer.
    EXPECT_GE(message->samples.size(), 15000u);
    EXPECT_LE(message->samples.size(), 16000u);
    EXPECT_GT(test::toneShare(std::span<const std::int16_t>(message->samples), 1000, 8000), 0.8);
    EXPECT_TRUE(r.quiet());
}

TEST(SIPAnnouncement, TheLimitEndsTheRecordingWithAByeAndKeepsIt)
{
    const struct {
        int maxSeconds;
        bool beep;
        int steps; // from the greeting's end to the BYE, 20 ms each
    } cases[] = {{3, false, 150}, {3, true, 175}, {1, false, 50}};
    // At 50 steps a second, three seconds are 150 steps and one second is 50. The beep puts the
    // end off by 25 steps, half a second.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxSeconds << " s, beep " << c.beep);
        AnsweredCall call(plan(AnnouncementAction::record, c.maxSeconds, c.beep));
        SIPCallRig& r = call.r;
        call.untilGreetingEnds();
        const int steps = call.speakUntilBye(1000, 400);
        EXPECT_NEAR(steps, c.steps, 1);
        ASSERT_EQ(r.eventCount(), 4u);
        const auto* message = call.message();
        ASSERT_TRUE(message) << "a message cut off by the limit is kept, however short";
        EXPECT_EQ(r.h.events[2].as<SIPEvent::VoicemailRecorded>(), message);
        EXPECT_EQ(r.h.events[3], SIPEvent::callEnded(std::nullopt));
        // 160 samples for each step, give or take four frames. The row with the beep expects 175
        // frames, not 150, so what comes in during that extra half second is kept as well.
        EXPECT_NEAR(double(message->samples.size()), 160.0 * c.steps, 160.0 * 4);
        EXPECT_GT(test::toneShare(std::span<const std::int16_t>(message->samples).subspan(800), 1000, 8000), 0.8);
    }
}

TEST(SIPAnnouncement, ACallerWhoHangsUpBeforeSpeakingLeavesNoMessage)
{
    // With 0 frames the caller leaves 300 ms into the call, before the greeting is even heard.
    // With 50 the caller has spoken for one second after it, which is still too short to keep when
    // the caller hangs up, though a message of that length is kept when the limit ends it.
    for (int spokenFrames : {0, 50}) {
        SCOPED_TRACE(spokenFrames);
        AnsweredCall call(plan(AnnouncementAction::record));
        SIPCallRig& r = call.r;
        if (spokenFrames > 0) {
            call.untilGreetingEnds();
            call.far.say(call.stream(), 1000, spokenFrames);
        } else {
            r.h.advance(300ms);
        }
        r.deliver(r.request("BYE", "in1@fritz.box", 2));
        r.next();
        EXPECT_EQ(r.h.events.back(), SIPEvent::callEnded(std::nullopt));
        EXPECT_FALSE(call.message());
    }
}

TEST(SIPAnnouncement, AHangUpPlanEndsTheCallShortlyAfterTheGreeting)
{
    AnsweredCall call(plan(AnnouncementAction::hangUp, 30, true));
    SIPCallRig& r = call.r;
    // 0.5 s of silence and 0.5 s of greeting, no beep, then 0.6 s.
    int step = 0;
    // The router is polled before the clock moves, so `step` is the time that had passed when the
    // BYE was there. The cap of 100 steps ends the loop if none comes.
    while (step < 100 && !r.router.poll()) {
        r.h.advance(20ms);
        ++step;
    }
    EXPECT_EQ(step, 50 + 30);
    EXPECT_TRUE(isBye(*r.router.take()));
    // There is no recording phase and no message between the two.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::announcementPhase(playing), SIPEvent::callEnded(std::nullopt)}));
}

TEST(SIPAnnouncement, RingingThroughKeepsTheCallerWaitingUntilTheUserAnswers)
{
    AnsweredCall call(plan(AnnouncementAction::ringThrough, 30, true));
    SIPCallRig& r = call.r;
    call.untilGreetingEnds();
    EXPECT_EQ(r.h.events.back(), SIPEvent::announcementPhase(callerWaits));
    // Reading empties what the far end has collected, so the next reading holds only the second
    // that follows.
    call.far.heard();
    r.h.advance(1s);
    const auto ringback = call.far.heard();
    ASSERT_GE(ringback.size(), 7000u);
    EXPECT_GT(test::toneShare(std::span(ringback).subspan(400, 6000), 425, 8000), 0.8) << "no beep, the ring-back tone";
    // Far beyond the plan's 30 seconds, which limit a recording and not the wait for the user.
    r.h.advance(200s);
    EXPECT_TRUE(r.quiet()) << "no time limit";

    r.h.client->answer();
    r.h.run();
    EXPECT_EQ(r.h.events.back(), SIPEvent::callConnected());
    EXPECT_TRUE(r.h.client->audio()->stats().running);
    call.far.heard();
    r.h.advance(1s);
    EXPECT_LT(test::toneShare(std::span<const std::int16_t>(call.far.heard()), 425, 8000), 0.1) << "the ring-back tone has stopped";
}

TEST(SIPAnnouncement, TheUserTakesOverOrEndsARecordingCall)
{
    {
        AnsweredCall call(plan(AnnouncementAction::record));
        call.untilGreetingEnds();
        // Two seconds, long enough to be kept had the caller hung up, so a missing message below
        // is due to the user's answer.
        call.far.say(call.stream(), 1000, 100);
        call.r.h.client->answer();
        call.r.h.run();
        EXPECT_EQ(call.r.h.events.back(), SIPEvent::callConnected());
        call.r.deliver(call.r.request("BYE", "in1@fritz.box", 2));
        call.r.next();
        EXPECT_EQ(call.r.h.events.back(), SIPEvent::callEnded(std::nullopt));
        EXPECT_FALSE(call.message()) << "taking the call over discards the recording";
    }
    {
        AnsweredCall call(plan(AnnouncementAction::record));
        call.untilGreetingEnds();
        call.far.say(call.stream(), 1000, 100);
        call.r.h.client->reject();
        EXPECT_TRUE(isBye(call.r.next()));
        ASSERT_TRUE(call.message()) << "ending the call keeps the recording";
        // The message is the last event: after reject() no callEnded follows, unlike when the
        // caller or the limit ends the call.
        EXPECT_EQ(call.r.h.events.back().as<SIPEvent::VoicemailRecorded>(), call.message()) << "the owner asked for the end";
    }
}

TEST(SIPAnnouncement, AnnouncingIntoARunningCallStopsAndResumesItsAudio)
{
    auto sound = FakeAudioBackend::withDevices();
    SIPCallRig r(sound);
    r.connectIncoming();
    r.h.run();
    ASSERT_TRUE(r.h.client->audio()->stats().running);
    r.h.events.clear();
    FarEnd far(r.h, r.media);
    // Throws away the sound of the connected call, so the later reading starts with the
    // announcement.
    far.heard();

    // With resumeAfter the call goes back to the conversation after the greeting instead of
    // keeping the caller waiting.
    r.h.client->playAnnouncementInCall(plan(AnnouncementAction::ringThrough, 30, false, true));
    r.h.advance(20ms);
    EXPECT_EQ(r.h.events, std::vector{SIPEvent::announcementPhase(playing)});
    EXPECT_FALSE(r.h.client->audio()->stats().running);
    // A second announcement, hold and transfer wait for this one.
    r.h.client->playAnnouncementInCall(plan(AnnouncementAction::hangUp));
    r.h.client->setLocalHold(true);
    r.h.client->transferCall("0307654321");
    r.h.advance(1s);
    EXPECT_TRUE(r.quiet());
    const auto heard = far.heard();
    ASSERT_GE(heard.size(), 7000u);
    EXPECT_GT(test::toneShare(std::span(heard).subspan(4400, 2400), 440, 8000), 0.8);
    // Of the three requests made meanwhile only the hold leaves an event, its refusal. The second
    // announcement and the transfer leave neither an event nor a message to the router.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::announcementPhase(playing), SIPEvent::holdFailed("Halten ist nur während eines laufenden Gesprächs möglich."),
                                       SIPEvent::codecInfo(false), SIPEvent::inCallAnnouncementEnded()}));
    EXPECT_TRUE(r.h.client->audio()->stats().running) << "the conversation goes on";

    // On local hold no announcement starts.
    std::vector<std::int16_t> music(800, 1000);
    r.h.client->setHoldMusic(music);
    r.h.client->setLocalHold(true);
    r.h.client->playAnnouncementInCall(plan(AnnouncementAction::hangUp));
    // A plan that hangs up takes 1.6 seconds from start to BYE, so after two seconds a quiet
    // router shows that it never started.
    r.h.advance(2s);
    EXPECT_TRUE(r.quiet());
    EXPECT_EQ(r.h.events.back(), SIPEvent::holdChanged(true, false));
}

// A connected call, and a second caller from Bert whose media go to a tap of their own.
struct BusyCaller {
    BusyCaller() : far(r.h, tap)
    {
        r.connectIncoming();
        r.h.events.clear();
    }
    std::string invite(std::int64_t cseq = 1)
    {
        // The offer names the tap's port, which keeps the sound for Bert apart from that of the
        // first call. The Call-ID and the From tag are the same in all of Bert's requests, and a
        // higher `cseq` makes this a re-INVITE.
        return r.invite("busy@fritz.box", cseq, r.sdp({8, 0}, "sendrecv", 101, "127.0.0.1", tap.address().port),
                        "\"Bert\" <sip:0409876543@fritz.box>;tag=b");
    }
    std::shared_ptr<RTPStream> stream() { return SIPClientTestPeer(*r.h.client).stream(Slot::secondary); }
    // Reads the client's 200 OK to Bert and acknowledges it.
    Received answered()
    {
        // The 200 OK must be the next message waiting, so a test reads any provisional reply
        // before calling this.
        const Received ok = r.next();
        r.deliver(r.request("ACK", "busy@fritz.box", 1, {"From: \"Bert\" <sip:0409876543@fritz.box>;tag=b", "To: " + ok.message.header("to").value_or("")}));
        return ok;
    }

    // `r` and `tap` come before `far`, whose constructor uses both.
    SIPCallRig r;
    test::WireTap tap;
    FarEnd far;
};

TEST(SIPBusyAnnouncement, ASecondCallerHearsTheBusyAnnouncementAndMayLeaveAMessage)
{
    for (bool callerHangsUp : {true, false}) {
        SCOPED_TRACE(callerHangsUp ? "the caller hangs up" : "the limit ends it");
        BusyCaller b;
        SIPCallRig& r = b.r;
        // Nobody could answer the caller: ringing through records instead.
        r.h.client->setBusyPlan(plan(AnnouncementAction::ringThrough, 3));
        r.deliver(b.invite());
        EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 100 Trying");
        const Received ok = b.answered();
        EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
        // An answer that cannot be parsed is replaced by an empty one, so the check fails on the
        // port instead of dereferencing nothing.
        EXPECT_EQ(SDPInfo::parse(ok.message.body()).value_or(SDPInfo{}).port, b.stream()->localPort());
        // One step more than the 50 of silence and greeting, so the recording has begun.
        r.h.advance(1020ms);
        EXPECT_TRUE(r.h.events.empty()) << "the user's call goes on undisturbed";
        const auto heard = b.far.heard();
        ASSERT_GE(heard.size(), 7600u);
        EXPECT_GT(test::toneShare(std::span(heard).subspan(4200, 3400), 440, 8000), 0.8);

        std::optional<Received> bye;
        // 100 steps are two seconds and stay below the limit of three, so no BYE may come; 200
        // steps are four seconds and leave room for it.
        for (int step = 0; step < (callerHangsUp ? 100 : 200) && !bye; ++step) {
            b.far.say(b.stream(), 1000, 1);
            if (r.router.poll())
                bye = r.router.take();
        }
        if (callerHangsUp) {
            EXPECT_FALSE(bye);
            r.deliver(r.request("BYE", "busy@fritz.box", 2, {"From: \"Bert\" <sip:0409876543@fritz.box>;tag=b"}));
            EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 200 OK");
        } else {
            ASSERT_TRUE(bye);
            EXPECT_TRUE(isBye(*bye));
            // The Call-ID shows that Bert's call was ended and not the user's.
            EXPECT_EQ(bye->message.header("call-id"), "busy@fritz.box");
        }
        ASSERT_EQ(r.eventCount(), 2u);
        const auto* message = r.h.events[0].as<SIPEvent::VoicemailRecorded>();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->number, "0409876543");
        EXPECT_EQ(message->name, "Bert");
        EXPECT_TRUE(message->whileBusy);
        EXPECT_GT(message->samples.size(), 14000u);
        // Comes after the message, and no callEnded is reported, as that would speak of the user's
        // own call.
        EXPECT_EQ(r.h.events[1], SIPEvent::busyCallHandled("0409876543", "Bert"));
        EXPECT_TRUE(r.h.client->diagnostics()) << "the user's call goes on";
    }
}

TEST(SIPBusyAnnouncement, TheBusyCallersOwnReinviteNeverRingsAsAWaitingCall)
{
    BusyCaller b;
    SIPCallRig& r = b.r;
    r.h.client->setBusyPlan(plan(AnnouncementAction::record));
    r.h.client->setCallWaitingSeconds(30);
    // Call waiting is on but the second caller came while a caller already waited.
    r.deliver(r.invite("third@fritz.box", 1, r.sdp(), "<sip:0401111111@fritz.box>;tag=t"));
    r.next();
    r.next();
    ASSERT_EQ(r.h.events, std::vector{SIPEvent::callWaiting("0401111111", std::nullopt)});
    r.deliver(b.invite());
    r.next();
    b.answered();
    ASSERT_TRUE(b.stream()) << "answered by the busy announcement";
    // An empty plan turns the waiting caller away without an announcement and frees the waiting
    // place. Were it still taken, the check at the end could not tell whether the re-INVITE had
    // claimed it.
    r.h.client->rejectWaiting(std::optional<AnnouncementPlan>{});
    r.next();
    r.h.run();
    r.h.events.clear();

    // Now nobody waits: a re-INVITE in the busy caller's dialog is an offer in it, no call.
    r.deliver(b.invite(2));
    // The 200 OK is the first reply here, without the 100 Trying that came before it for the first
    // INVITE.
    const Received answer = r.next();
    EXPECT_EQ(answer.message.startLine(), "SIP/2.0 200 OK");
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.events.empty());
    EXPECT_FALSE(SIPClientTestPeer(*r.h.client).occupied(Slot::waiting));
}

} // namespace sip_call_announcement_test
} // namespace rz
