// Where requests and responses go when the client keeps several dialogs: the current call,
// a waiting, held or busy-announced caller, and the dialogs that ended last. The other slots
// are filled through the test peer, as the features that use them fill them.

#include "SIPCallRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_dialogs_test {

using test::SIPCallRig;
using Received = SIPCallRig::Received;
using Slot = SIPClientTestPeer::Slot;

// The tests put a second caller, whose From header this is, beside a connected call, then send
// requests by Call-ID and tags and check which dialog answers, which events the owner gets and
// which slots stay taken. TwoDialogs does the setup: it connects the first call, places the second
// in the chosen slot, acknowledges it if answered, and clears the events. After that each test
// reads the client's messages strictly in the order sent, so any message left unread would be
// mistaken for the next one.
const char* const otherFrom = "\"Bert\" <sip:0409876543@fritz.box>;tag=caller2";

// A connected call plus a second dialog from Bert in `slot`.
struct TwoDialogs {
    explicit TwoDialogs(Slot slot, bool answered = true) : slot(slot)
    {
        r.connectIncoming();
        invite = r.invite("other@fritz.box", 1, r.sdp(), otherFrom);
        // Puts the dialog straight into its slot, with the router's address as the place where
        // replies go.
        EXPECT_TRUE(peer().placeIncoming(slot, *SIPMessage::parse(invite), r.router.address(), answered));
        // Bert's requests inside his dialog name our tag, which the client gives on the wire
        // only with an answer.
        bertsTo = SIPMessage::parse(invite)->header("to").value_or("") + ";tag=" + peer().localTag(slot);
        // An unanswered dialog sends no 200 and needs no ACK. For an answered one, the 200 must
        // carry the very To built above, or Bert's later requests would miss the dialog.
        if (answered) {
            ok = r.next();
            EXPECT_EQ(ok->message.header("to"), bertsTo);
            // Without this ACK the client would repeat its 200 after 500 ms, and the copy would
            // turn up among the messages a test reads.
            r.deliver(r.request("ACK", "other@fritz.box", 1, {"From: " + std::string(otherFrom), "To: " + bertsTo}));
        }
        r.h.events.clear();
    }
    SIPClientTestPeer peer() { return SIPClientTestPeer(*r.h.client); }
    std::string fromBert(const std::string& method, std::int64_t cseq, const std::string& body = {})
    {
        std::vector<std::string> lines = {"From: " + std::string(otherFrom)};
        // A CANCEL must carry the To of the INVITE it cancels, which had no tag yet, so bertsTo is
        // left out here.
        if (method != "CANCEL")
            lines.push_back("To: " + bertsTo);
        return r.request(method, "other@fritz.box", cseq, lines, body);
    }
    // A re-INVITE of Bert's.
    std::string reinvite(std::int64_t cseq) { return r.invite("other@fritz.box", cseq, r.sdp(), otherFrom, {"To: " + bertsTo}); }

    SIPCallRig r;
    Slot slot;
    std::string bertsTo;
    std::string invite;
    // Empty when the dialog was placed unanswered.
    std::optional<Received> ok;
};

TEST(SIPDialogDispatch, AByeEndsOnlyTheDialogItNames)
{
    // The same BYE reports a different event for each slot. Only the waiting caller is unanswered,
    // as in real use.
    const struct {
        Slot slot;
        bool answered;
        SIPEvent event;
    } cases[] = {
        {Slot::held, true, SIPEvent::heldEnded()},
        {Slot::secondary, true, SIPEvent::busyCallHandled("0409876543", "Bert")},
        {Slot::waiting, false, SIPEvent::waitingEnded("0409876543", "Bert", false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.event));
        TwoDialogs d(c.slot, c.answered);
        d.r.deliver(d.fromBert("BYE", 5));
        const Received ok = d.r.next();
        EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
        EXPECT_EQ(ok.message.header("call-id"), "other@fritz.box");
        EXPECT_TRUE(d.r.quiet());
        EXPECT_EQ(d.r.h.events, std::vector{c.event});
        EXPECT_FALSE(d.peer().occupied(c.slot));
        EXPECT_TRUE(d.peer().hasCall()) << "the current call goes on";
    }

    // The counterpart: a Call-ID that matches no dialog gets 481, and the connected call must not
    // report an end.
    SIPCallRig r;
    r.connectIncoming();
    r.h.events.clear();
    r.deliver(r.request("BYE", "nobody@fritz.box", 3));
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 481 Call/Transaction Does Not Exist");
    EXPECT_TRUE(r.h.events.empty());
}

TEST(SIPDialogDispatch, TheWaitingCallerMayCancelAndIsAnsweredWhileItRings)
{
    {
        TwoDialogs d(Slot::waiting, false);
        d.r.deliver(d.invite);
        const Received ringing = d.r.next();
        EXPECT_EQ(ringing.message.startLine(), "SIP/2.0 180 Ringing") << "a copy of its INVITE";
        d.r.deliver(d.fromBert("UPDATE", 2));
        const Received update = d.r.next();
        EXPECT_EQ(update.message.startLine(), "SIP/2.0 200 OK");
        // The same To on both replies shows that the UPDATE was answered within the ringing
        // dialog.
        EXPECT_EQ(update.message.header("to"), ringing.message.header("to"));
        EXPECT_TRUE(update.message.header("contact"));
        EXPECT_TRUE(d.r.h.events.empty());
    }
    {
        TwoDialogs d(Slot::waiting, false);
        // A CANCEL uses the CSeq number of its INVITE, here 1. It draws two replies in this order:
        // 200 for the CANCEL itself, then 487 as the final answer to the INVITE.
        d.r.deliver(d.fromBert("CANCEL", 1));
        EXPECT_EQ(d.r.next().message.startLine(), "SIP/2.0 200 OK");
        const Received terminated = d.r.next();
        EXPECT_EQ(terminated.message.startLine(), "SIP/2.0 487 Request Terminated");
        EXPECT_EQ(terminated.message.header("call-id"), "other@fritz.box");
        EXPECT_EQ(d.r.h.events, (std::vector{SIPEvent::waitingEnded("0409876543", "Bert", false)}));
        EXPECT_TRUE(d.peer().hasCall());
    }
}

TEST(SIPDialogDispatch, CopiesAndReinvitesOfOtherDialogsNeverRingAsNewCalls)
{
    for (Slot slot : {Slot::held, Slot::secondary}) {
        TwoDialogs d(slot);
        // Call waiting is on: a new caller would be offered as a waiting call.
        d.r.h.client->setCallWaitingSeconds(30);
        d.r.deliver(d.invite);
        EXPECT_EQ(d.r.next().text, d.ok->text) << "a copy of its INVITE gets its answer again";
        d.r.deliver(d.reinvite(2));
        EXPECT_EQ(d.r.next().message.startLine(), "SIP/2.0 200 OK") << "taken as a re-offer in its dialog";
        EXPECT_TRUE(d.r.quiet());
        EXPECT_TRUE(d.r.h.events.empty());
        EXPECT_TRUE(d.peer().occupied(slot));
    }
    // The busy-announced caller outlives the current call; its re-INVITE still is no new call.
    TwoDialogs d(Slot::secondary);
    // Ends only the current call. With that slot free, a re-INVITE matched to no dialog could ring
    // as a fresh call.
    d.r.h.client->hangUp();
    d.r.next();
    d.r.h.events.clear();
    d.r.deliver(d.reinvite(2));
    EXPECT_EQ(d.r.next().message.startLine(), "SIP/2.0 200 OK");
    EXPECT_TRUE(d.r.quiet());
    EXPECT_TRUE(d.r.h.events.empty());
    EXPECT_FALSE(d.peer().hasCall());
}

TEST(SIPDialogDispatch, AnAckStopsTheResendsOfTheDialogItNames)
{
    // TwoDialogs is not used because it acknowledges at once, and this test needs the 200 still
    // open.
    SIPCallRig r;
    r.connectIncoming();
    const std::string invite = r.invite("other@fritz.box", 1, r.sdp(), otherFrom);
    ASSERT_TRUE(SIPClientTestPeer(*r.h.client).placeIncoming(Slot::secondary, *SIPMessage::parse(invite), r.router.address(), true));
    const Received ok = r.next();
    r.h.advance(500ms);
    EXPECT_EQ(r.next().text, ok.text);
    r.deliver(r.request("ACK", "other@fritz.box", 1, {"From: " + std::string(otherFrom), "To: " + ok.message.header("to").value_or("")}));
    // Resends double their interval, so after the copy at 500 ms the next would fall due 1 s and 3
    // s later. Both lie within these 5 s and would break the silence.
    r.h.advance(5s);
    EXPECT_TRUE(r.quiet());
}

// Beside the current and the waiting call, a held call and a busy-announced caller: every
// slot taken.
void fillHeldAndSecondary(TwoDialogs& dialogs)
{
    SIPCallRig& r = dialogs.r;
    const std::string held = r.invite("held@fritz.box", 1, r.sdp(), "<sip:0401111111@fritz.box>;tag=h");
    // A fatal assertion in a helper only leaves the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(dialogs.peer().placeIncoming(Slot::held, *SIPMessage::parse(held), r.router.address(), true));
    const std::string busy = r.invite("busy@fritz.box", 1, r.sdp(), "<sip:0402222222@fritz.box>;tag=b");
    ASSERT_TRUE(dialogs.peer().placeIncoming(Slot::secondary, *SIPMessage::parse(busy), r.router.address(), true));
    // Takes the two 200s off the router, so that the next message a test reads comes from its own
    // action.
    r.next();
    r.next();
}

TEST(SIPDialogDispatch, RegisteringAnewDropsEveryDialogSilentlyAndReportsEach)
{
    TwoDialogs waiting(Slot::waiting, false);
    SIPCallRig& r = waiting.r;
    ASSERT_NO_FATAL_FAILURE(fillHeldAndSecondary(waiting));

    r.h.client->registerAccount(r.config);
    // Reading REGISTER as the very next message proves that no BYE or 486 went out before it.
    const Received registerAgain = r.next();
    EXPECT_EQ(registerAgain.message.startLine().substr(0, 8), "REGISTER") << "nothing for the calls";
    // The order is part of the check: waiting, held, current, then busy-announced. The last
    // caller's From has no display name, hence the nullopt.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::waitingEnded("0409876543", "Bert", false), SIPEvent::heldEnded(),
                                       SIPEvent::callEnded(std::nullopt), SIPEvent::busyCallHandled("0402222222", std::nullopt),
                                       SIPEvent::registration(RegistrationStatus::registering())}));
}

TEST(SIPDialogDispatch, UnregisteringEndsEveryDialogWithItsSignal)
{
    TwoDialogs waiting(Slot::waiting, false);
    SIPCallRig& r = waiting.r;
    ASSERT_NO_FATAL_FAILURE(fillHeldAndSecondary(waiting));

    r.h.client->unregister();
    std::vector<std::string> sent;
    for (int i = 0; i < 4; ++i) {
        const Received m = r.next();
        const std::string& start = m.message.startLine();
        // Searching from position 8 suits both kinds of start line. In "SIP/2.0 486 ..." it finds
        // the space after the code, giving "SIP/2.0 486"; in a BYE it passes the space after the
        // method and stops after the URI.
        sent.push_back(start.substr(0, start.find(' ', 8)) + " " + m.message.header("call-id").value_or(""));
    }
    const std::string peer = "sip:0301234567@127.0.0.1:" + std::to_string(r.router.port());
    // The waiting caller has had no final answer, so it is refused with 486, while the three
    // answered dialogs each get a BYE. All go out ahead of the REGISTER.
    EXPECT_EQ(sent, (std::vector<std::string>{"SIP/2.0 486 other@fritz.box", "BYE " + peer + " held@fritz.box", "BYE " + peer + " in1@fritz.box",
                                              "BYE " + peer + " busy@fritz.box"}));
    EXPECT_EQ(r.next().message.startLine(), "REGISTER sip:127.0.0.1 SIP/2.0");
    // Unlike registering anew, this reports no callEnded for the current call.
    EXPECT_EQ(r.h.events, (std::vector{SIPEvent::waitingEnded("0409876543", "Bert", false), SIPEvent::heldEnded(),
                                       SIPEvent::busyCallHandled("0402222222", std::nullopt)}))
        << "the owner asked for the call's end";
}

TEST(SIPDialogDispatch, LateAnswersOfEndedDialogsOnlyAnswerAByeChallengeOnce)
{
    TwoDialogs d(Slot::held);
    // The held call is disconnected: its BYE goes out and it moves to the ended slot.
    d.r.h.client->unregister();
    const Received bye = d.r.next();
    ASSERT_EQ(bye.message.header("call-id"), "other@fritz.box");
    // Discards what unregistering sent after the held call's BYE, so that what follows can only be
    // a reaction to the late answers.
    while (d.r.router.poll())
        d.r.router.take();
    d.r.h.events.clear();

    d.r.respond(bye, 401, "Unauthorized", {"WWW-Authenticate: Digest realm=\"fritz.box\", nonce=\"x\""});
    const Received again = d.r.next();
    EXPECT_EQ(again.message.startLine().substr(0, 3), "BYE");
    EXPECT_TRUE(again.message.header("authorization"));
    // The repeated BYE already carried credentials. A second challenge, even with a new nonce,
    // must not bring a third, or a peer that keeps refusing would keep the exchange going forever.
    d.r.respond(again, 401, "Unauthorized", {"WWW-Authenticate: Digest realm=\"fritz.box\", nonce=\"y\""});
    d.r.respond(again, 200, "OK");
    EXPECT_TRUE(d.r.quiet());
    EXPECT_TRUE(d.r.h.events.empty());
}

} // namespace sip_call_dialogs_test
} // namespace rz
