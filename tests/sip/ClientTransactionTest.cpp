// Client transactions alone, in virtual time: when a request goes out again, when waiting
// for its answer ends, the one retry with credentials, and which transaction an answer
// belongs to when several are outstanding in one dialog.

#include "platform/engine/VirtualTime.h"
#include "sip/ClientTransactions.h"
#include "sip/ServerTransactions.h"
#include "sip/SIPWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace rz {
namespace {

// What one transaction's owner heard.
struct Owner {
    // Kept in the order of arrival and compared as whole lists, so an answer delivered twice, or
    // one that should have stayed inside the transaction, fails a test as surely as a missing one.
    std::vector<std::int64_t> statuses;
    std::vector<std::int64_t> cseqs;
    int retries = 0;
    bool gaveUp = false;

    // The handlers hold a plain pointer to this Owner, so it must neither move nor go away while
    // the clock is advanced or answers are dispatched.
    ClientTransaction::Handlers handlers()
    {
        return {.onResponse =
                    [this](const SIPMessage& response) {
                        statuses.push_back(response.statusCode());
                        cseqs.push_back(response.cseqNumber());
                    },
                .onRetry = [this] { ++retries; },
                .onGiveUp = [this] { gaveUp = true; }};
    }
};

// A transaction table on a virtual clock that keeps what it sends with the time it went out.
struct Line {
    struct Sent {
        double at;
        SIPMessage message;
    };

    // The order of these members matters: the queue is made from the clock and the start is read
    // from it, and members are initialized in the order of their declaration.
    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<SerialQueue> queue = time->makeQueue("reziziriza.sip");
    const SteadyTime start = time->now();
    std::vector<Sent> sent;
    // Counted up before use, so the first request of a fresh Line carries the branch z9hG4bKb1.
    // AStrayAnswerIsNobodysAnswer relies on exactly that text.
    int branches = 0;
    // Shared by all requests that go through send(), as in one SIP dialog: two requests started
    // one after the other carry 1 and 2, and a retry takes the next number after that.
    std::int64_t dialogCSeq = 0;
    // Delays, sending, branches and credentials all reach the table through these functions, which
    // is what makes a run repeatable. Three of them capture this Line, so it must stay where it
    // was built.
    std::shared_ptr<ClientTransactions> table = ClientTransactions::create({
        .after = [this](Duration delay, std::function<void()> work) { return queue->postAfter(delay, std::move(work)); },
        .send = [this](const std::string& text) { sent.push_back({seconds(), *SIPMessage::parse(text)}); },
        .newBranch = [this] { return "z9hG4bKb" + std::to_string(++branches); },
        // A challenge without a nonce cannot be answered.
        .authorize = [](const SIPMessage& challenge, std::string_view method, std::string_view uri) -> std::optional<std::string> {
            // A challenge that lacks the header altogether counts as one without a nonce. No other
            // header is looked at, so a 407 in these tests must carry its challenge in
            // WWW-Authenticate too.
            if (challenge.header("www-authenticate").value_or("").find("nonce") == std::string::npos)
                return std::nullopt;
            // A complete header line, which the text function in send() appends to the request as
            // it is.
            return "Authorization: Digest for " + std::string(method) + " " + std::string(uri);
        },
    });

    // Virtual seconds since the Line was built. The send times expected in this file are whole or
    // half seconds, which a double holds exactly, so they can be compared for equality.
    double seconds() const { return std::chrono::duration<double>(time->now() - start).count(); }
    // Takes a point in time, not a span: at 1 s, advanceTo(32) moves the clock by 31 s. Calls must
    // therefore go forward, as an earlier time would give a negative step.
    void advanceTo(double at) { time->advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(at - seconds()))); }

    // Starts a request under this Line's numbering. The result may be dropped, since the table
    // keeps the transaction going by itself; it is needed only to cancel it or to ask whether it
    // has finished.
    std::shared_ptr<ClientTransaction> send(const std::string& method, ResendPlan plan, Owner& owner, const std::string& callID = "dialog1")
    {
        // The text is a function and not a string because a retry needs a new CSeq number, a new
        // branch and credentials. It runs again after send() has returned, so it holds copies of
        // the method and the Call-ID.
        ClientTransaction::Request request{
            .method = method,
            .callID = callID,
            .uri = "sip:0301234567@fritz.box",
            .text = [method, callID](std::int64_t cseq, const std::string& branch, const std::string& credentials) {
                // AStrayAnswerIsNobodysAnswer edits the answer to this request as text, so a
                // change to the wording or order of these lines must be made there as well.
                std::vector<std::string> lines = {"Via: SIP/2.0/UDP 127.0.0.1:5062;branch=" + branch + ";rport", "From: <sip:620@fritz.box>;tag=f1",
                                                  "To: <sip:0301234567@fritz.box>;tag=t1", "Call-ID: " + callID,
                                                  "CSeq: " + std::to_string(cseq) + " " + method};
                // A first attempt comes with empty credentials and gets no line for them; an empty
                // entry would otherwise end up among the headers.
                if (!credentials.empty())
                    lines.push_back(credentials);
                return SIPWriter::build(method + " sip:0301234567@fritz.box SIP/2.0", lines, {});
            },
            .nextCSeq = [this] { return ++dialogCSeq; },
        };
        return table->start(std::move(request), plan, owner.handlers());
    }

    // The peer's answer to a request as it was sent, handed to the table.
    bool answer(const SIPMessage& request, int status, const std::vector<std::string>& extra = {})
    {
        SIPWriter writer;
        // True when a transaction took the answer. The response is written and parsed before
        // dispatch() runs, so the request may be a reference into the sent list even though
        // dispatch() can append to that list and move its elements.
        return table->dispatch(*SIPMessage::parse(writer.response(request, status, "Reason", std::string("peer"), {}, false, extra)));
    }

    std::vector<double> timesOf(const std::string& startLinePrefix) const
    {
        std::vector<double> times;
        for (const Sent& s : sent) {
            // The start line begins with the method, so "INVITE" finds the INVITEs and leaves out
            // the ACKs sent for their answers.
            if (s.message.startLine().starts_with(startLinePrefix))
                times.push_back(s.at);
        }
        return times;
    }
};

// Each plan runs on a clock of its own and is compared with a full list of send times. Timer E
// doubles its gap from 0.5 s up to 4 s: 0, 0.5, 1.5, 3.5, 7.5 and then every 4 s. After 31.5 the
// next send would fall at 35.5, past the end at 32.
TEST(ClientTransaction, ResendsAndGivesUpAsItsPlanSays)
{
    struct Case {
        std::string name;
        std::string method;
        ResendPlan plan;
        // When a 100 arrives, if one does. For the BYE it comes at 1 s: the resend already due at
        // 1.5 still goes out, and from there the gap is 4 s, giving 5.5, 9.5 and so on up to 29.5.
        std::optional<double> provisionalAt;
        std::vector<double> sends;
        // When the owner is told that waiting is over; empty means never. It is separate from the
        // last resend: the re-INVITE goes out for the last time at 3 s and is waited for until 10
        // s.
        std::optional<double> giveUp;
    } cases[] = {
        {"REGISTER on Timer E", "REGISTER", ResendPlan::registerRequest(), std::nullopt,
         {0, 0.5, 1.5, 3.5, 7.5, 11.5, 15.5, 19.5, 23.5, 27.5, 31.5}, 32},
        {"BYE after a provisional answer goes on at 4 s", "BYE", ResendPlan::bye(), 1.0, {0, 0.5, 1.5, 5.5, 9.5, 13.5, 17.5, 21.5, 25.5, 29.5}, 32},
        {"re-INVITE seven times", "INVITE", ResendPlan::reinvite(), std::nullopt, {0, 0.5, 1, 1.5, 2, 2.5, 3}, 10},
        {"re-INVITE stops resending on a provisional answer, not waiting", "INVITE", ResendPlan::reinvite(), 0.7, {0, 0.5}, 10},
        {"INVITE once, eight seconds of silence", "INVITE", ResendPlan::invite(), std::nullopt, {0}, 8},
        {"INVITE that heard Trying waits without limit", "INVITE", ResendPlan::invite(), 1.0, {0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        Owner owner;
        auto transaction = line.send(c.method, c.plan, owner);
        if (c.provisionalAt) {
            line.advanceTo(*c.provisionalAt);
            ASSERT_TRUE(line.answer(line.sent.front().message, 100));
        }
        // One millisecond before the end, at 31.999 for a limit of 32, the owner must not have
        // heard anything yet. A case without a limit is checked at 59.999 instead.
        line.advanceTo(c.giveUp.value_or(60) - 0.001);
        EXPECT_FALSE(owner.gaveUp);
        // An hour is far past every limit in the table, so a resend after giving up would show in
        // the list, and the INVITE that heard Trying must still be waiting.
        line.advanceTo(3600);
        EXPECT_EQ(line.timesOf(c.method), c.sends);
        EXPECT_EQ(owner.gaveUp, c.giveUp.has_value());
        EXPECT_EQ(transaction->finished(), c.giveUp.has_value());
        // The table lets go of a finished transaction although this test still holds a pointer to
        // it.
        EXPECT_EQ(line.table->size(), c.giveUp ? 0u : 1u);
        if (c.giveUp) {
            // Waiting is over: a late answer is a stray now.
            EXPECT_FALSE(line.answer(line.sent.front().message, 200));
        }
    }
}

TEST(ClientTransaction, AFinalAnswerEndsResendsAndWaiting)
{
    // Success, refusal and server failure end a BYE in the same way; none of them is a reason to
    // send it again.
    for (int status : {200, 486, 503}) {
        Line line;
        Owner owner;
        auto transaction = line.send("BYE", ResendPlan::bye(), owner);
        // By now the sends at 0 and 0.5 are out and the next is due at 1.5, so an answer here must
        // stop a resend that is already scheduled.
        line.advanceTo(1);
        ASSERT_TRUE(line.answer(line.sent.front().message, status));
        line.advanceTo(100);
        EXPECT_EQ(line.timesOf("BYE"), (std::vector<double>{0, 0.5}));
        EXPECT_EQ(owner.statuses, std::vector<std::int64_t>{status});
        EXPECT_FALSE(owner.gaveUp);
        EXPECT_EQ(line.table->size(), 0u);
        // A copy of the final answer finds no transaction any more.
        EXPECT_FALSE(line.answer(line.sent.front().message, status));
        EXPECT_EQ(owner.statuses.size(), 1u);
    }
}

TEST(ClientTransaction, ChallengesAreAnsweredAsOftenAsThePlanAllowsWithFreshRequests)
{
    const std::string challenge = "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\"";
    struct Case {
        std::string name;
        std::string method;
        ResendPlan plan;
        std::string challengeLine;
        // How many challenges are answered with a new request. The test sends one challenge more
        // than this, and that one must end the transaction.
        int retries;
    } cases[] = {
        {"BYE once", "BYE", ResendPlan::bye(), challenge, 1},
        {"REFER once", "REFER", ResendPlan::refer(), challenge, 1},
        {"REGISTER twice", "REGISTER", ResendPlan::registerRequest(), challenge, 2},
        {"INVITE twice", "INVITE", ResendPlan::invite(), challenge, 2},
        {"a challenge without a nonce is the final answer", "BYE", ResendPlan::bye(), "WWW-Authenticate: Digest realm=\"r\"", 0},
        {"CANCEL never", "CANCEL", ResendPlan::cancel(), challenge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        Owner owner;
        auto transaction = line.send(c.method, c.plan, owner);
        // REGISTER with two retries gets three 401s: the first two each bring a new request, the
        // third goes to the owner as the final answer. With no retries the very first one does.
        for (int round = 0; round <= c.retries; ++round)
            ASSERT_TRUE(line.answer(line.sent.back().message.method() == "ACK" ? line.sent.end()[-2].message : line.sent.back().message, 401,
                                    {c.challengeLine}));
        EXPECT_EQ(owner.retries, c.retries);
        EXPECT_EQ(owner.statuses, std::vector<std::int64_t>{401}) << "only the last challenge reaches the owner";
        EXPECT_TRUE(transaction->finished());

        // The ACKs are left out here, so the position in this list is the number of the attempt.
        std::vector<SIPMessage> requests;
        for (const auto& sent : line.sent) {
            if (sent.message.method() == c.method)
                requests.push_back(sent.message);
        }
        ASSERT_EQ(requests.size(), std::size_t(c.retries) + 1);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].cseqNumber(), std::int64_t(i) + 1) << "each retry takes the next CSeq number";
            // The first attempt goes out without credentials, and the ones after it must carry
            // them.
            EXPECT_EQ(requests[i].header("authorization").has_value(), i > 0);
            // Compared with all earlier attempts and not just the previous one, so going back to
            // an older branch would be noticed.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(requests[i].topViaBranch(), requests[j].topViaBranch()) << "and a branch of its own";
        }
        if (c.method == "INVITE") {
            // Every challenge is acknowledged on the branch and with the CSeq number it answered.
            const auto acks = line.timesOf("ACK");
            // As many ACKs as INVITEs: the last challenge, which reaches the owner as the final
            // answer, is acknowledged like the ones before it.
            ASSERT_EQ(acks.size(), requests.size());
            std::size_t ack = 0;
            for (const auto& sent : line.sent) {
                // ACKs and INVITEs are both in sending order, so the ACK at position n belongs to
                // the INVITE at position n.
                if (sent.message.method() != "ACK")
                    continue;
                EXPECT_EQ(sent.message.topViaBranch(), requests[ack].topViaBranch());
                // An ACK keeps the number of its INVITE and changes only the method: the second
                // INVITE has "2 INVITE", its ACK "2 ACK".
                EXPECT_EQ(sent.message.header("cseq"), std::to_string(ack + 1) + " ACK");
                EXPECT_EQ(sent.message.startLine(), "ACK sip:0301234567@fritz.box SIP/2.0");
                ++ack;
            }
        }
    }
}

TEST(ClientTransaction, AnswersToAReplacedAttemptAreOnlyAcknowledged)
{
    Line line;
    Owner owner;
    line.send("INVITE", ResendPlan::invite(), owner);
    // A copy, because the sent list grows below and the first attempt is answered again after its
    // retry has gone out.
    const SIPMessage first = line.sent.back().message;
    ASSERT_TRUE(line.answer(first, 407, {"WWW-Authenticate: Digest realm=\"r\", nonce=\"n\""}));
    EXPECT_EQ(owner.retries, 1);
    // Taken after the challenge, so its ACK and the retry are already counted. Of the two answers
    // below, only the 500 may add a message.
    const std::size_t sent = line.sent.size();
    // The first attempt's branch still belongs to the transaction: its 500 is acknowledged,
    // its 180 dropped, and the owner hears of neither.
    ASSERT_TRUE(line.answer(first, 180));
    ASSERT_TRUE(line.answer(first, 500));
    ASSERT_EQ(line.sent.size(), sent + 1);
    EXPECT_EQ(line.sent.back().message.method(), "ACK");
    EXPECT_EQ(line.sent.back().message.topViaBranch(), first.topViaBranch());
    EXPECT_TRUE(owner.statuses.empty());
}

TEST(ClientTransaction, AStrayAnswerIsNobodysAnswer)
{
    Line line;
    Owner owner;
    line.send("BYE", ResendPlan::bye(), owner);
    const SIPMessage bye = line.sent.back().message;
    // A correct answer to the BYE. Each case below spoils one part of it, so a refusal can be put
    // down to that part alone.
    const std::string ours = SIPWriter().response(bye, 200, "OK");
    struct Case {
        std::string name;
        std::string from;
        std::string to;
    } cases[] = {
        {"foreign branch", "branch=z9hG4bKb1", "branch=z9hG4bKforeign"},
        {"no branch", ";branch=z9hG4bKb1", ""},
        {"other method", "CSeq: 1 BYE", "CSeq: 1 INFO"},
        {"other Call-ID", "Call-ID: dialog1", "Call-ID: dialog2"},
        {"no Via", "Via: SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bKb1;rport\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = ours;
        // The text to replace must really occur in the answer: otherwise find() gives npos and
        // replace() throws std::out_of_range.
        text.replace(text.find(c.from), c.from.size(), c.to);
        EXPECT_FALSE(line.table->dispatch(*SIPMessage::parse(text)));
    }
    EXPECT_TRUE(owner.statuses.empty());
    // The untouched answer is still taken. This shows that the strays were refused for their
    // changes and that none of them ended the transaction.
    EXPECT_TRUE(line.table->dispatch(*SIPMessage::parse(ours)));
    EXPECT_EQ(owner.statuses, std::vector<std::int64_t>{200});
}

// The two requests share a Call-ID and differ in CSeq number and branch. With two INFOs even the
// method is the same, so an answer matched by method and dialog alone would reach the wrong owner
// in one of the two orders.
TEST(ClientTransaction, RequestsOutstandingTogetherInOneDialogEachGetTheirOwnAnswer)
{
    struct Case {
        std::string name;
        std::string firstMethod;
        ResendPlan firstPlan;
        std::string secondMethod;
        ResendPlan secondPlan;
        bool secondAnsweredFirst;
    } cases[] = {
        {"re-INVITE and BYE", "INVITE", ResendPlan::reinvite(), "BYE", ResendPlan::bye(), false},
        {"re-INVITE and BYE, answered the other way round", "INVITE", ResendPlan::reinvite(), "BYE", ResendPlan::bye(), true},
        {"two INFO", "INFO", ResendPlan::nonInvite(0), "INFO", ResendPlan::nonInvite(0), false},
        {"two INFO, answered the other way round", "INFO", ResendPlan::nonInvite(0), "INFO", ResendPlan::nonInvite(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        Owner first;
        Owner second;
        line.send(c.firstMethod, c.firstPlan, first);
        const SIPMessage firstRequest = line.sent.back().message;
        line.send(c.secondMethod, c.secondPlan, second);
        const SIPMessage secondRequest = line.sent.back().message;
        EXPECT_EQ(line.table->size(), 2u);
        // Before the first resend at 0.5 s, so each request has gone out exactly once when its
        // answer comes.
        line.advanceTo(0.2);
        if (c.secondAnsweredFirst) {
            // The status codes differ, 200 for the first and 202 for the second, so that a mix-up
            // shows in the owners' lists.
            ASSERT_TRUE(line.answer(secondRequest, 202));
            ASSERT_TRUE(line.answer(firstRequest, 200));
        } else {
            ASSERT_TRUE(line.answer(firstRequest, 200));
            ASSERT_TRUE(line.answer(secondRequest, 202));
        }
        EXPECT_EQ(first.statuses, std::vector<std::int64_t>{200});
        EXPECT_EQ(first.cseqs, std::vector<std::int64_t>{1});
        EXPECT_EQ(second.statuses, std::vector<std::int64_t>{202});
        EXPECT_EQ(second.cseqs, std::vector<std::int64_t>{2});
        line.advanceTo(60);
        // The count also shows that the table sends no ACK for the 200 to the re-INVITE. In SIP
        // the ACK to a 2xx is not part of the INVITE transaction, unlike the ACK to a refusal.
        EXPECT_EQ(line.sent.size(), 2u) << "both answered before any resend";
    }
}

TEST(ClientTransaction, ACancelSharesItsInvitesBranchAndEachGetsItsOwnAnswer)
{
    Line line;
    Owner invite;
    Owner cancel;
    line.send("INVITE", ResendPlan::invite(), invite);
    const SIPMessage inviteRequest = line.sent.back().message;
    // Built by hand because send() would draw a new branch and the next CSeq number, while a
    // CANCEL must repeat both from the INVITE it cancels. Here that is branch z9hG4bKb1 and number
    // 1.
    ClientTransaction::Request request{
        .method = "CANCEL",
        .callID = "dialog1",
        .uri = "sip:0301234567@fritz.box",
        .text = [](std::int64_t cseq, const std::string& branch, const std::string&) {
            return SIPWriter::build("CANCEL sip:0301234567@fritz.box SIP/2.0",
                                    {"Via: SIP/2.0/UDP 127.0.0.1:5062;branch=" + branch, "From: <sip:620@fritz.box>;tag=f1",
                                     "To: <sip:0301234567@fritz.box>", "Call-ID: dialog1", "CSeq: " + std::to_string(cseq) + " CANCEL"},
                                    {});
        },
        .nextCSeq = [] { return 1; },
        .branch = *inviteRequest.topViaBranch(),
    };
    line.table->start(request, ResendPlan::cancel(), cancel.handlers());
    const SIPMessage cancelRequest = line.sent.back().message;
    EXPECT_EQ(cancelRequest.topViaBranch(), inviteRequest.topViaBranch());
    // Branch, Call-ID and CSeq number are the same for both requests, so only the method in the
    // answer's CSeq line tells whose answer this is.
    ASSERT_TRUE(line.answer(cancelRequest, 200));
    ASSERT_TRUE(line.answer(inviteRequest, 487));
    EXPECT_EQ(cancel.statuses, std::vector<std::int64_t>{200});
    EXPECT_EQ(invite.statuses, std::vector<std::int64_t>{487});
    // The 487 is a refusal of the INVITE, so the table acknowledges it, with the INVITE's own
    // number.
    EXPECT_EQ(line.sent.back().message.header("cseq"), "1 ACK");
}

TEST(ClientTransaction, CancellingEndsItQuietlyAndTheTableLetsGoOfIt)
{
    Line line;
    Owner owner;
    auto transaction = line.send("REFER", ResendPlan::refer(), owner);
    // Between the resend at 0.5 and the one due at 1.5, so cancelling has a scheduled resend to
    // stop.
    line.advanceTo(0.6);
    transaction->cancel();
    line.advanceTo(100);
    EXPECT_EQ(line.timesOf("REFER"), (std::vector<double>{0, 0.5}));
    EXPECT_FALSE(owner.gaveUp);
    EXPECT_EQ(line.table->size(), 0u);
    EXPECT_FALSE(line.answer(line.sent.front().message, 202));

    // A transaction the owner forgot goes on until it is answered.
    Owner forgetful;
    // The returned pointer is dropped at once, which leaves the transaction to the table.
    line.send("BYE", ResendPlan::bye(), forgetful);
    // The clock stood at 100 when the BYE went out. It is sent again at 100.5 and would be due
    // next at 101.5, so there are two sends by now.
    line.advanceTo(101);
    EXPECT_EQ(line.timesOf("BYE").size(), 2u);
    EXPECT_TRUE(line.answer(line.sent.back().message, 200));
    EXPECT_EQ(forgetful.statuses, std::vector<std::int64_t>{200});
}

TEST(ServerTransaction, ARefusalGoesOutOnTimerGUntilItsAckForTimerHAtMost)
{
    struct Case {
        std::string name;
        // When the right ACK arrives; empty means it never does, and the resends run until waiting
        // ends by itself.
        std::optional<double> ackAt;
        std::vector<double> sends;
    } cases[] = {
        {"never acknowledged", std::nullopt, {0, 0.5, 1.5, 3.5, 7.5, 11.5, 15.5, 19.5, 23.5, 27.5, 31.5}},
        {"acknowledged after two seconds", 2.0, {0, 0.5, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        std::vector<double> sent;
        // Line lends only its clock and queue here. The send function ignores text and address and
        // notes the time, so the address given to refuse() can stay empty.
        ServerTransactions refusals([&](Duration delay, std::function<void()> work) { return line.queue->postAfter(delay, std::move(work)); },
                                    [&](const std::string&, const IPv4Address&) { sent.push_back(line.seconds()); });
        const SIPMessage invite = *SIPMessage::parse("INVITE sip:620@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1;branch=z9hG4bKi\r\n"
                                                     "Call-ID: in1\r\nCSeq: 7 INVITE\r\n\r\n");
        refusals.refuse(invite, "SIP/2.0 486 Busy Here\r\n\r\n", {});
        // Only the ACK of that INVITE ends it.
        EXPECT_FALSE(refusals.acknowledge(*SIPMessage::parse("ACK sip:x SIP/2.0\r\nCall-ID: in1\r\nCSeq: 8 ACK\r\n\r\n")));
        // The number is right but the call is another one; above, the call is right and the number
        // is not. Both have to match.
        EXPECT_FALSE(refusals.acknowledge(*SIPMessage::parse("ACK sip:x SIP/2.0\r\nCall-ID: in2\r\nCSeq: 7 ACK\r\n\r\n")));
        if (c.ackAt) {
            line.advanceTo(*c.ackAt);
            // Accepted although its branch differs from that of the INVITE: Call-ID and CSeq
            // number decide. At 2 s the sends at 0, 0.5 and 1.5 are out, and the one due at 3.5
            // must not follow.
            EXPECT_TRUE(refusals.acknowledge(*SIPMessage::parse("ACK sip:x SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1;branch=z9hG4bKother\r\n"
                                                                "Call-ID: in1\r\nCSeq: 7 ACK\r\n\r\n")));
        }
        line.advanceTo(100);
        EXPECT_EQ(sent, c.sends);
        // Nothing may be left waiting, whether an ACK came or the time ran out.
        EXPECT_EQ(refusals.waiting(), 0u);
    }
}

} // namespace
} // namespace rz
