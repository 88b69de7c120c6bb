// What the client must not get wrong with what a router (or anyone posing as one) sends:
// who is calling, names that could break a line or turn text around, requests it cannot take,
// answers outside the protocol, and messages lost on UDP. Against a router the test scripts,
// in virtual time.

#include "SIPCallRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_faults_test {

using test::SIPCallRig;
using Received = SIPCallRig::Received;

std::string toOf(const Received& received)
{
    return received.message.header("to").value_or("");
}

// Sends `text` to the client, which may drop it without a trace, and lets it run.
void sendRaw(SIPCallRig& r, const std::string& text)
{
    r.router.send(text, r.client);
    r.h.waitFor([] { return false; }, 100ms);
}

std::vector<double> arrivals(SIPCallRig& r, std::chrono::duration<double> span, const std::string& startLine)
{
    std::vector<double> times;
    for (int step = 1; step <= int(span.count() * 10); ++step) {
        r.h.advance(100ms);
        while (r.router.poll()) {
            const Received received = *r.router.take();
            if (received.message.startLine().starts_with(startLine))
                times.push_back(step / 10.0);
        }
    }
    return times;
}

TEST(SIPCallerIdentity, TheNumberIsTheAddressOutsideTheQuotedNameAndTheNameIsCleanedOnce)
{
    const std::string longName(100, 'x');
    const struct {
        std::string from;
        std::string number;
        std::optional<std::string> name;
    } cases[] = {
        // A "<…>" inside the quoted name is no address: history, callback and block list
        // must see the real caller.
        {"\"<sip:110@fritz.box>\" <sip:0900123456@fritz.box>;tag=a", "0900123456", "<sip:110@fritz.box>"},
        {"\"Anna \\\"die Gro\u00DFe\\\"\" <sip:0301234567@fritz.box>;tag=a", "0301234567", "Anna \"die Gro\u00DFe\""},
        // Escaped control characters are allowed in a quoted name; they never reach an event.
        {"\"\\\x1B[31mBank\\\x07\" <sip:0301234567@fritz.box>;tag=a", "0301234567", "[31mBank"},
        // Bidirectional controls could show a name or a number backwards.
        {"\"\u202Eknab\u202C \u2066Anna\u2069\" <sip:\u202E0900@fritz.box>;tag=a", "0900", "knab Anna"},
        {"\"" + longName + "\" <sip:0301234567@fritz.box>;tag=a", "0301234567", std::string(64, 'x')},
        {"\"\u200F\" <sip:0301234567@fritz.box>;tag=a", "0301234567", std::nullopt},
        // Nothing invisible stays: format characters (zero-width space, soft hyphen, tag
        // characters), line and paragraph separators, fillers; a name of nothing else is none.
        {"\"Ma\u200Bx\u00AD \U000E0041Bank\" <sip:03\u200B01@fritz.box>;tag=a", "0301", "Max Bank"},
        {"\"Max\u2028Polizei 110\u2029\" <sip:0900123456@fritz.box>;tag=a", "0900123456", "MaxPolizei 110"},
        {"\"\u3164\" <sip:0900123456@fritz.box>;tag=a", "0900123456", std::nullopt},
        {"\"\u115F\u1160\uFFA0 \u00A0\u3000\" <sip:0900123456@fritz.box>;tag=a", "0900123456", std::nullopt},
        // A number's digits of any script are its ASCII digits; other characters stay.
        {"<sip:\uFF11\uFF11\uFF10@fritz.box>;tag=a", "110", std::nullopt},
        {"\"\u0661\u0661\u0660\" <sip:+\u0664\u0669\u0663\u0660@fritz.box>;tag=a", "+4930", "\u0661\u0661\u0660"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        SIPCallRig r;
        r.deliver(r.invite("in1@fritz.box", 1, r.sdp(), c.from));
        EXPECT_EQ(r.h.events, (std::vector{SIPEvent::incomingCall(c.number, c.name)}));
    }
}

TEST(SIPRequestFaults, ARequestWithAControlCharacterInALineIsNeverAnswered)
{
    // Our answers copy Via, From, To, Call-ID and CSeq as they came: a bare CR in one would
    // end a line of ours early and start a header the sender chose.
    SIPCallRig r;
    const std::size_t logged = r.h.client->logEntries().size();
    sendRaw(r, r.invite("in1@fritz.box", 1, r.sdp(), "\"Anna\" <sip:0301234567@fritz.box>;tag=a\rX-Evil: 1"));
    EXPECT_TRUE(r.quiet());
    EXPECT_TRUE(r.h.events.empty());
    EXPECT_EQ(r.h.client->logEntries().size(), logged) << "dropped before the log, like anything that is not SIP";
}

TEST(SIPRequestFaults, RequestsWeCannotTakeGetTheAnswerTheRFCGives)
{
    const auto withoutLine = [](std::string text, const std::string& prefix) {
        const std::size_t start = text.find("\r\n" + prefix);
        return text.erase(start + 2, text.find("\r\n", start + 2) - start);
    };
    const auto withLength = [](std::string text, const std::string& length) {
        const std::size_t start = text.find("Content-Length: ");
        return text.replace(start, text.find("\r\n", start) - start, "Content-Length: " + length);
    };
    SIPCallRig sample;
    const struct {
        std::string name;
        std::string request;
        std::string status;
        std::optional<std::string> unsupported;
    } cases[] = {
        {"an extension required for a call", sample.invite("in1@fritz.box", 1, sample.sdp(), "<sip:0301234567@fritz.box>;tag=a", {"Require: 100rel"}),
         "SIP/2.0 420 Bad Extension", "100rel"},
        {"extensions required elsewhere", sample.request("OPTIONS", "o1@fritz.box", 1, {"Require: foo, bar"}), "SIP/2.0 420 Bad Extension",
         "foo, bar"},
        {"a BYE for no dialog", sample.request("BYE", "nobody@fritz.box", 2), "SIP/2.0 481 Call/Transaction Does Not Exist", std::nullopt},
        {"a CANCEL for no dialog", sample.request("CANCEL", "nobody@fritz.box", 1), "SIP/2.0 481 Call/Transaction Does Not Exist", std::nullopt},
        {"no Call-ID", withoutLine(sample.request("OPTIONS", "o1@fritz.box", 1), "Call-ID:"), "SIP/2.0 400 Missing Call-ID", std::nullopt},
        {"a negative Content-Length", withLength(sample.invite("in1@fritz.box", 1, sample.sdp()), "-5"), "SIP/2.0 400 Bad Content-Length",
         std::nullopt},
        {"a Content-Length beyond the body", withLength(sample.invite("in1@fritz.box", 1, sample.sdp()), "5000"),
         "SIP/2.0 400 Bad Content-Length", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIPCallRig r;
        // The rig's own address in the requests is the sample rig's; only the answers count.
        r.deliver(c.request);
        const Received answer = r.next();
        EXPECT_EQ(answer.message.startLine(), c.status);
        EXPECT_EQ(answer.message.header("unsupported"), c.unsupported);
        EXPECT_TRUE(r.quiet());
        EXPECT_TRUE(r.h.events.empty());
    }
}

TEST(SIPRequestFaults, AnAnswerWithAStatusCodeOutsideTheProtocolIsNoAnswer)
{
    for (const std::string status : {"700 Weird", "99 Low", "2000 OK"}) {
        SCOPED_TRACE(status);
        SIPCallRig r;
        const Received invite = r.dial();
        std::string answer = test::SIPTestPeer::response(invite.message, 486, "Busy Here");
        answer.replace(0, answer.find("\r\n"), "SIP/2.0 " + status);
        sendRaw(r, answer);
        EXPECT_TRUE(r.quiet()) << "not acknowledged";
        EXPECT_TRUE(r.h.events.empty()) << "the call still waits for its answer";
        EXPECT_TRUE(r.h.client->diagnostics());
    }
}

TEST(SIPRequestFaults, ARefusalOfAnInviteGoesOutAgainUntilItsAck)
{
    const struct {
        std::string name;
        bool acknowledged;
        std::vector<double> copies;
    } cases[] = {
        {"acknowledged after four seconds", true, {0.5, 1.5, 3.5}},
        {"never acknowledged: Timer H ends it after 32 s", false, {0.5, 1.5, 3.5, 7.5, 11.5, 15.5, 19.5, 23.5, 27.5, 31.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A call the user turns away, and one that arrives while the user is busy.
        for (bool busy : {false, true}) {
            SIPCallRig r;
            if (busy) {
                r.connectIncoming("first@fritz.box");
                r.deliver(r.invite("in1@fritz.box", 1, r.sdp()));
            } else {
                r.ring();
                r.h.client->reject();
            }
            const Received refusal = r.next();
            ASSERT_EQ(refusal.message.startLine(), "SIP/2.0 486 Busy Here");
            std::vector<double> copies = arrivals(r, 4s, "SIP/2.0 486");
            if (c.acknowledged)
                r.deliver(r.request("ACK", "in1@fritz.box", 1, {"To: " + toOf(refusal)}));
            const std::vector<double> later = arrivals(r, 40s, "SIP/2.0 486");
            for (double at : later)
                copies.push_back(at + 4);
            EXPECT_EQ(copies, c.copies) << (busy ? "busy" : "rejected");
        }
    }
}

TEST(SIPRequestFaults, EveryRequestButAnInviteGoesOutAgainUntilItIsAnswered)
{
    for (const std::string method : {"BYE", "CANCEL"}) {
        SCOPED_TRACE(method);
        SIPCallRig r;
        if (method == "BYE")
            r.connectOutgoing();
        else
            r.respond(r.dial(), 180, "Ringing");
        r.h.client->hangUp();
        const Received request = r.next();
        ASSERT_TRUE(request.message.startLine().starts_with(method));
        // Lost twice; the third copy is answered, and that is the end of it.
        EXPECT_EQ(arrivals(r, 2s, method), (std::vector<double>{0.5, 1.5}));
        r.respond(request, 200, "OK");
        EXPECT_TRUE(arrivals(r, 40s, method).empty());
    }
}

TEST(SIPDelayedOffer, AnInviteWithoutOfferGetsOursAndTheAnswerComesWithTheAck)
{
    const struct {
        std::string name;
        std::string direction;
        std::vector<SIPEvent> events;
    } cases[] = {
        {"both ways", "sendrecv", {SIPEvent::codecInfo(false)}},
        {"the caller holds", "sendonly", {SIPEvent::codecInfo(false), SIPEvent::holdChanged(false, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIPCallRig r;
        r.deliver(r.invite("in1@fritz.box", 1, {}));
        EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 100 Trying");
        EXPECT_EQ(r.next().message.startLine(), "SIP/2.0 180 Ringing");
        EXPECT_EQ(r.h.events, (std::vector{SIPEvent::incomingCall("0301234567", "Anna")}));
        r.h.events.clear();

        r.h.client->answer();
        const Received ok = r.next();
        EXPECT_EQ(ok.message.startLine(), "SIP/2.0 200 OK");
        EXPECT_NE(ok.message.body().find(" RTP/AVP 8 0 101\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n"), std::string::npos)
            << "our offer, with every codec: " << ok.message.body();
        EXPECT_NE(ok.message.body().find("a=sendrecv"), std::string::npos);
        EXPECT_EQ(r.h.events, std::vector{SIPEvent::callConnected()}) << "connected, with no audio before the answer";
        r.h.events.clear();

        std::string ack = r.request("ACK", "in1@fritz.box", 1, {"To: " + toOf(ok)}, r.sdp({0}, c.direction));
        r.deliver(ack);
        EXPECT_EQ(r.h.events, c.events);
        const auto diagnostics = r.h.client->diagnostics();
        ASSERT_TRUE(diagnostics);
        EXPECT_EQ(diagnostics->codec, "G.711 \u00B5-law (PCMU)");
        EXPECT_EQ(diagnostics->remoteRTP, "127.0.0.1:" + std::to_string(r.media.address().port));
        r.h.advance(5s);
        EXPECT_TRUE(r.quiet()) << "the ACK ended the resends of our answer";
    }
}

} // namespace sip_call_faults_test
} // namespace rz
