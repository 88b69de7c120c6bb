// Messages written by real SIP programs: sipp places a call to one of our sockets and
// kamailio challenges and accepts a registration. Everything they send must parse, and our
// readings must be good enough to answer them correctly.

#include "media/net/NetUtil.h"
#include "media/net/UDPSocket.h"
#include "platform/engine/AsioQueue.h"
#include "sip/SDPInfo.h"
#include "sip/SIPMessage.h"
#include "support/KamailioConfig.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

using namespace std::chrono_literals;

namespace rz {
namespace {

using test::PeerProcess;

// What arrives on our socket, parsed, with bounded waits. The received datagrams live as
// long as the socket's handler may still deliver.
class Inbox {
public:
    // The handler gets its own reference to the shared state and not a pointer to the Inbox, so a
    // datagram that arrives after the Inbox is gone still finds a valid mutex and queue.
    explicit Inbox(UDPSocket& socket)
    {
        socket.startReceiving([state = state_](std::vector<std::uint8_t> bytes, IPv4Address from) {
            std::lock_guard guard(state->mutex);
            state->received.emplace_back(std::string(bytes.begin(), bytes.end()), from);
            state->arrived.notify_all();
        });
    }

    // The next datagram, parsed; a datagram that does not parse fails the test.
    std::optional<SIPMessage> next(std::chrono::milliseconds limit = 10s)
    {
        // Waiting with a condition returns at once if a datagram is already queued and is not
        // fooled by a spurious wake-up. An empty result means either that the time ran out or that
        // the datagram did not parse; only the second marks the test as failed.
        std::unique_lock lock(state_->mutex);
        if (!state_->arrived.wait_for(lock, limit, [&] { return !state_->received.empty(); }))
            return std::nullopt;
        auto [text, from] = state_->received.front();
        state_->received.pop_front();
        // Noted for every datagram taken out, including those nextRequest() passes over, and
        // before parsing, so an unreadable one counts too.
        lastSender_ = from;
        auto message = SIPMessage::parse(text);
        EXPECT_TRUE(message) << "unreadable datagram:\n" << text;
        return message;
    }

    // The next request with this method; responses and other requests are passed over.
    std::optional<SIPMessage> nextRequest(const std::string& method, std::chrono::milliseconds limit = 10s)
    {
        // The end is fixed once and each wait gets what is left of it. Messages that are passed
        // over therefore do not extend the limit.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            auto message = next(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
            // For a request logSummary() is just the method, so it can be compared with the name.
            if (message && !message->isResponse() && message->logSummary() == method)
                return message;
        }
        return std::nullopt;
    }

    // The sender of the message taken out last, not of the one that arrived last. Read it before
    // taking the next message if it is meant to belong to the current one.
    IPv4Address lastSender() const { return lastSender_; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<std::pair<std::string, IPv4Address>> received;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    IPv4Address lastSender_;
};

IPv4Address loopback(std::uint16_t port)
{
    return *NetUtil::parseIPv4Literal("127.0.0.1", port);
}

void send(UDPSocket& socket, const std::string& text, const IPv4Address& to)
{
    socket.send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, to);
}

TEST(RealPeerMessages, SippCallParsesAndOurAnswersCompleteIt)
{
    test::requireTools({"sipp"});
    test::TempDir run("rz-sipp");
    // Port 0 lets the system choose a free one; localPort() tells which, for sipp's target and for
    // our Contact.
    UDPSocket socket(0, std::make_shared<AsioQueue>("reziziriza.test.sip"));
    // Receiving starts before sipp does, so its first INVITE finds a listener.
    Inbox inbox(socket);
    const std::uint16_t sippPort = test::freeUdpPort();
    // The built-in "uac" scenario places a call, and -m 1 ends sipp after a single one. The
    // -timeout keeps sipp from running on if our answers do not satisfy it.
    auto sipp = PeerProcess::start({"sipp", "-sn", "uac", "127.0.0.1:" + std::to_string(socket.localPort()), "-i", "127.0.0.1", "-ci", "127.0.0.1", "-p",
                                    std::to_string(sippPort), "-m", "1", "-timeout", "20s", "-nostdin"},
                                   run / "sipp.log");
    ASSERT_TRUE(sipp);

    auto invite = inbox.nextRequest("INVITE");
    ASSERT_TRUE(invite) << sipp->log();
    EXPECT_EQ(invite->logSummary(), "INVITE");
    EXPECT_EQ(invite->cseqNumber(), 1);
    // A request has no status line, and statusCode() reports that as 0.
    EXPECT_EQ(invite->statusCode(), 0);
    const std::string from = invite->header("from").value_or("");
    EXPECT_EQ(SIPMessage::displayName(from), "sipp");
    EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(from).value_or("")), "sipp");
    EXPECT_TRUE(SIPMessage::parameter("tag", from));
    EXPECT_TRUE(SIPMessage::parameter("branch", invite->header("via").value_or("")).value_or("").starts_with("z9hG4bK"));
    EXPECT_EQ(SIPMessage::uri(invite->header("contact").value_or("")), "sip:sipp@127.0.0.1:" + std::to_string(sippPort));
    auto offer = SDPInfo::parse(invite->body());
    ASSERT_TRUE(offer) << invite->body();
    EXPECT_EQ(offer->address, "127.0.0.1");
    EXPECT_EQ(offer->payloadTypes, std::vector<std::uint8_t>{0});
    EXPECT_EQ(offer->rtpmap.at(0), "PCMU");
    EXPECT_EQ(offer->preferredPayload(true), 0);
    EXPECT_EQ(offer->direction, MediaDirection::sendrecv);

    // Answer from what we read; sipp checks it and goes on with ACK and BYE.
    const IPv4Address caller = inbox.lastSender();
    const std::string ourContact = "<sip:rz@127.0.0.1:" + std::to_string(socket.localPort()) + ">";
    // Via, From, Call-ID and CSeq go back exactly as they were read, because the caller matches
    // the answer by them; a header misread by our parser would leave sipp waiting. To is passed in
    // separately: the answer to the INVITE adds our tag, while the BYE already carries it.
    const auto response = [&](const SIPMessage& request, const std::string& to, const std::string& body) {
        return "SIP/2.0 200 OK\r\nVia: " + request.header("via").value_or("") + "\r\nFrom: " + request.header("from").value_or("")
             + "\r\nTo: " + to + "\r\nCall-ID: " + request.header("call-id").value_or("") + "\r\nCSeq: " + request.header("cseq").value_or("")
             + "\r\nContact: " + ourContact + (body.empty() ? "" : "\r\nContent-Type: application/sdp")
             + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // The answer accepts payload type 0, the one sipp offered. Nothing here opens port 40000; it
    // only completes the media line.
    const std::string answer = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 40000 RTP/AVP 0\r\n";
    send(socket, response(*invite, invite->header("to").value_or("") + ";tag=rz1", answer), caller);

    auto ack = inbox.nextRequest("ACK");
    ASSERT_TRUE(ack) << sipp->log();
    // Our tag comes back in the ACK, so sipp has read the To header of our answer and taken the
    // dialog from it.
    EXPECT_EQ(SIPMessage::parameter("tag", ack->header("to").value_or("")), "rz1");
    EXPECT_EQ(ack->header("call-id"), invite->header("call-id"));

    auto bye = inbox.nextRequest("BYE");
    ASSERT_TRUE(bye) << sipp->log();
    EXPECT_EQ(bye->cseqNumber(), 2);
    send(socket, response(*bye, bye->header("to").value_or(""), ""), caller);

    // sipp exits with 0 only if its call went through, so this is the caller's own verdict on both
    // of our answers.
    EXPECT_EQ(sipp->waitForExit(15s), 0) << sipp->log();
}

TEST(RealPeerMessages, KamailioChallengeParsesAndTheDigestIsAccepted)
{
    test::requireTools({"kamailio"});
    test::TempDir run("rz-kamailio");
    test::KamailioConfig config;
    auto kamailio = config.start(run.path());
    ASSERT_TRUE(kamailio);

    UDPSocket socket(0, std::make_shared<AsioQueue>("reziziriza.test.sip"));
    Inbox inbox(socket);
    const IPv4Address registrar = loopback(config.port);
    const std::string local = "127.0.0.1:" + std::to_string(socket.localPort());
    const std::string requestURI = "sip:127.0.0.1:" + std::to_string(config.port);
    // The branch is derived from the CSeq number, so repeats of request 1 are identical copies
    // while request 2 is a transaction of its own. The authorization is either empty or a whole
    // line with its line end, as Content-Length follows directly.
    const auto registerRequest = [&](int cseq, const std::string& authorization) {
        return "REGISTER " + requestURI + " SIP/2.0\r\nVia: SIP/2.0/UDP " + local + ";rport;branch=z9hG4bK-rz-" + std::to_string(cseq)
             + "\r\nMax-Forwards: 70\r\nFrom: <sip:alice@127.0.0.1>;tag=rzreg\r\nTo: <sip:alice@127.0.0.1>\r\nCall-ID: rz-reg-1@127.0.0.1"
               "\r\nCSeq: " + std::to_string(cseq) + " REGISTER\r\nContact: <sip:alice@" + local + ">\r\nExpires: 60\r\n"
             + authorization + "Content-Length: 0\r\n\r\n";
    };

    // kamailio needs a moment to start: ask again until it answers, within a bound.
    std::optional<SIPMessage> challenge;
    // At most 50 attempts of 200 ms each, about 10 s in all. Sending again is needed because a
    // datagram sent before kamailio listens is lost.
    for (int attempt = 0; attempt < 50 && !challenge; ++attempt) {
        send(socket, registerRequest(1, ""), registrar);
        challenge = inbox.next(200ms);
    }
    ASSERT_TRUE(challenge) << kamailio->log();
    EXPECT_EQ(challenge->statusCode(), 401);
    EXPECT_EQ(challenge->reasonPhrase(), "Unauthorized");
    // For a response the summary also names the method, which comes from the request being
    // answered and not from the status line.
    EXPECT_EQ(challenge->logSummary(), "401 Unauthorized \u00B7 REGISTER");
    EXPECT_EQ(SIPMessage::parameter("branch", challenge->header("via").value_or("")), "z9hG4bK-rz-1");
    // rport asked the registrar to name the address and port it saw us at.
    EXPECT_EQ(SIPMessage::parameter("received", challenge->header("via").value_or("")), "127.0.0.1");
    EXPECT_EQ(SIPMessage::parameter("rport", challenge->header("via").value_or("")), std::to_string(socket.localPort()));
    auto digest = SIPMessage::digestParameters(challenge->header("www-authenticate").value_or(""));
    EXPECT_EQ(digest["realm"], "127.0.0.1");
    EXPECT_EQ(digest["qop"], "auth");
    ASSERT_FALSE(digest["nonce"].empty());

    // Answer the challenge as RFC 2617 asks (qop=auth); kamailio accepts only a right MD5.
    const std::string cnonce = "0a4f113b", nc = "00000001";
    const std::string ha1 = SIPMessage::md5("alice:" + digest["realm"] + ":secret");
    const std::string ha2 = SIPMessage::md5("REGISTER:" + requestURI);
    // The order of the parts is fixed by the digest scheme, and nc, cnonce and qop must be the
    // same here as in the header below. A difference in any of them gives another hash, and the
    // registrar refuses it.
    const std::string response = SIPMessage::md5(ha1 + ":" + digest["nonce"] + ":" + nc + ":" + cnonce + ":auth:" + ha2);
    const std::string authorization = "Authorization: Digest username=\"alice\", realm=\"" + digest["realm"] + "\", nonce=\"" + digest["nonce"]
                                    + "\", uri=\"" + requestURI + "\", response=\"" + response + "\", algorithm=MD5, cnonce=\"" + cnonce
                                    + "\", qop=auth, nc=" + nc + "\r\n";
    // Number 2 sets this request's answer apart from late answers to the copies of number 1.
    const std::string authorized = registerRequest(2, authorization);
    send(socket, authorized, registrar);
    // kamailio may still answer start-up copies of the first REGISTER that waited in its
    // socket while it started (two workers, so even after this one): pass over those.
    std::optional<SIPMessage> ok;
    const auto answerBy = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < answerBy) {
        ok = inbox.next(std::chrono::duration_cast<std::chrono::milliseconds>(answerBy - std::chrono::steady_clock::now()));
        // Ends on the answer to request 2 or when nothing readable came. Anything else is a late
        // 401 to request 1.
        if (!ok || ok->cseqNumber() == 2)
            break;
        // Without this, a late 401 would still be in ok if the time ran out right after it, and
        // the check below would take it for the answer.
        ok.reset();
    }
    ASSERT_TRUE(ok) << kamailio->log();
    EXPECT_EQ(ok->logSummary(), "200 OK \u00B7 REGISTER") << kamailio->log();
    // The registrar granted the 60 seconds that the request asked for.
    EXPECT_EQ(ok->expires(), 60);
    EXPECT_EQ(SIPMessage::uri(ok->header("contact").value_or("")), "sip:alice@" + local);
    EXPECT_TRUE(SIPMessage::parameter("tag", ok->header("to").value_or("")));

    // What we sent goes to the SIP log without the credentials.
    const std::string logged = SIPMessage::sanitizedForLog(authorized);
    // The computed hash must be gone from the log text, and the check after it makes sure that the
    // header was replaced by a notice and not simply dropped.
    EXPECT_EQ(logged.find(response), std::string::npos);
    EXPECT_NE(logged.find("Authorization: Digest (Anmeldedaten ausgeblendet)"), std::string::npos);

    EXPECT_TRUE(kamailio->stop().has_value());
}

} // namespace
} // namespace rz
