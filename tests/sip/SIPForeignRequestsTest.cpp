// Requests from the router's own address that name a call but are no part of it, and
// requests that are not well formed: each gets the answer RFC 3261 gives (RFC 4475 for its
// torture messages), never rings, and the call, its state and its media stay as they were.
// Against a router the test scripts, in virtual time.

#include "SIPCallRig.h"
#include "TortureFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace rz {
namespace sip_foreign_requests_test {

using test::SIPCallRig;
using Received = SIPCallRig::Received;

// A From or To value with its tag replaced (or added, or removed when `tag` is empty).
std::string withTag(const std::string& value, const std::string& tag)
{
    const std::size_t at = value.find(";tag=");
    std::string bare = at == std::string::npos ? value : value.substr(0, at);
    return tag.empty() ? bare : bare + ";tag=" + tag;
}

// What about the call must stay as it is.
struct CallState {
    bool hasCall = false;
    std::string remote;
    MediaDirection direction = MediaDirection::inactive;

    static CallState of(SIPCallRig& r)
    {
        CallState state;
        state.hasCall = r.h.internals().hasCall();
        if (auto stream = r.h.internals().callStream()) {
            state.remote = stream->stats().remote;
            state.direction = stream->stats().direction;
        }
        return state;
    }
    bool operator==(const CallState&) const = default;
};

// Delivers `text`, expects one answer beginning with `status` and nothing else, and that
// nothing reached the owner and nothing about the call changed.
void expectAnsweredAndNothingChanged(SIPCallRig& r, const std::string& text, const std::string& status)
{
    const CallState before = CallState::of(r);
    r.h.events.clear();
    r.deliver(text);
    const Received answer = r.next();
    EXPECT_EQ(answer.message.startLine().substr(0, status.size()), status) << answer.message.startLine();
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.events.empty()) << "the owner heard of it";
    EXPECT_EQ(CallState::of(r), before);
}

TEST(SIPForeignRequests, RequestsOfAnotherDialogOnTheCallsCallIDGet481AndChangeNothing)
{
    SIPCallRig r;
    const Received ok = r.connectOutgoing();
    const std::string callID = ok.message.header("call-id").value_or("");
    const std::string ours = ok.message.header("from").value_or("");
    const std::string peers = ok.message.header("to").value_or("");
    const std::string stranger = r.sdp({8, 0}, "sendrecv", 101, "127.0.0.2");
    ASSERT_FALSE(test::tagOf(ours).empty());
    ASSERT_FALSE(test::tagOf(peers).empty());
    const struct {
        std::string name;
        std::string request;
    } cases[] = {
        {"a BYE whose To tag is not ours", r.request("BYE", callID, 5, {"From: " + peers, "To: " + withTag(ours, "nichtunser")})},
        {"a BYE whose From tag is not the peer's", r.request("BYE", callID, 5, {"From: " + withTag(peers, "fremd"), "To: " + ours})},
        {"a BYE without a To tag", r.request("BYE", callID, 5, {"From: " + peers, "To: " + withTag(ours, "")})},
        {"a re-INVITE with another From tag sending the media elsewhere",
         r.request("INVITE", callID, 6, {"From: " + withTag(peers, "fremd"), "To: " + ours}, stranger)},
        {"a re-INVITE with another To tag sending the media elsewhere",
         r.request("INVITE", callID, 6, {"From: " + peers, "To: " + withTag(ours, "nichtunser")}, stranger)},
        {"an INVITE without a To tag on the call's Call-ID", r.request("INVITE", callID, 7, {"From: " + peers, "To: " + withTag(ours, "")}, stranger)},
        {"an UPDATE whose From tag is not the peer's",
         r.request("UPDATE", callID, 8, {"From: " + withTag(peers, "fremd"), "To: " + ours}, stranger)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectAnsweredAndNothingChanged(r, c.request, "SIP/2.0 481 Call/Transaction Does Not Exist");
    }
    EXPECT_EQ(CallState::of(r).remote, "127.0.0.1:" + std::to_string(r.media.address().port));

    // The same BYE with both tags right is the peer's, and ends the call.
    r.deliver(r.request("BYE", callID, 9, {"From: " + peers, "To: " + ours}));
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 200 OK");
    EXPECT_FALSE(r.h.internals().hasCall());
}

TEST(SIPForeignRequests, ACancelEndsARingingCallOnlyWithItsInvitesBranch)
{
    SIPCallRig r;
    const std::string invite = r.ring();
    const SIPMessage message = *SIPMessage::parse(invite);
    const std::string from = message.header("from").value_or("");
    const std::string to = message.header("to").value_or("");
    auto cancel = [&](const std::string& branch, std::int64_t cseq) {
        std::string text = r.request("CANCEL", "in1@fritz.box", cseq, {"From: " + from, "To: " + to});
        const std::size_t at = text.find("branch=") + 7;
        return text.replace(at, text.find("\r\n", at) - at, branch);
    };
    const std::string branch = message.topViaBranch().value_or("");
    const struct {
        std::string name;
        std::string request;
    } cases[] = {
        {"another branch", cancel("z9hG4bKnichtderinvite", 1)},
        {"the INVITE's branch with another CSeq number", cancel(branch, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectAnsweredAndNothingChanged(r, c.request, "SIP/2.0 481 Call/Transaction Does Not Exist");
    }

    // The INVITE's own CANCEL ends the ringing call.
    r.deliver(cancel(branch, 1));
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 200 OK");
    EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 487 Request Terminated");
    EXPECT_FALSE(r.h.internals().hasCall());
}

// The torture messages with a defined answer, sent from the router's address while the
// client is idle and while a call runs: none rings, none reaches the owner, the call stays.
TEST(SIPForeignRequests, BadRequestsGetTheAnswerRFC4475GivesAndNeverRing)
{
    const std::filesystem::path folder = test::tortureFolder();
    if (folder.empty())
        GTEST_SKIP() << "no torture messages beside the project";
    const std::pair<const char*, const char*> torture[] = {
        {"badinv01.dat", "SIP/2.0 400"}, {"clerr.dat", "SIP/2.0 400"},      {"ncl.dat", "SIP/2.0 400"},
        {"scalar02.dat", "SIP/2.0 400"}, {"quotbal.dat", "SIP/2.0 400"},    {"ltgtruri.dat", "SIP/2.0 400"},
        {"lwsruri.dat", "SIP/2.0 400"},  {"escruri.dat", "SIP/2.0 400"},    {"badvers.dat", "SIP/2.0 505"},
        {"mismatch01.dat", "SIP/2.0 400"}, {"mismatch02.dat", "SIP/2.0 400"}, {"insuf.dat", "SIP/2.0 400"},
        {"unkscm.dat", "SIP/2.0 416"},   {"novelsc.dat", "SIP/2.0 416"},    {"bext01.dat", "SIP/2.0 420"},
        {"invut.dat", "SIP/2.0 415"},    {"multi01.dat", "SIP/2.0 400"},    {"mcl01.dat", "SIP/2.0 400"},
        {"sdp01.dat", "SIP/2.0 406"},    {"wsinv.dat", "SIP/2.0 481"},
    };
    // A caller's quoted name cut by a line break: folded into the next line, or alone on it.
    SIPCallRig sample;
    std::string folded = sample.invite("max1@fritz.box", 1, sample.sdp(), "\"Max\\");
    folded.replace(folded.find("\"Max\\") + 5, 0, "\r\n <sip:0301234567@fritz.box>;tag=m1");
    const std::string cut = sample.invite("max2@fritz.box", 1, sample.sdp(), "\"Max\\");

    for (bool duringCall : {false, true}) {
        SCOPED_TRACE(duringCall ? "during a call" : "idle");
        SIPCallRig r;
        if (duringCall)
            r.connectIncoming();
        for (const auto& [file, status] : torture) {
            SCOPED_TRACE(file);
            // Their addresses are documentation ones; the same length on loopback keeps every
            // Content-Length as it was, and no media could go anywhere else.
            std::string text = test::readTortureMessage(folder / file);
            for (std::size_t at = text.find("192.0.2."); at != std::string::npos; at = text.find("192.0.2.", at))
                text.replace(at, 8, "127.0.0.");
            expectAnsweredAndNothingChanged(r, text, status);
        }
        for (const std::string& invite : {folded, cut}) {
            SCOPED_TRACE(invite.substr(invite.find("From:"), 40));
            expectAnsweredAndNothingChanged(r, invite, "SIP/2.0 400 Bad From");
        }
    }
}

} // namespace sip_foreign_requests_test
} // namespace rz
