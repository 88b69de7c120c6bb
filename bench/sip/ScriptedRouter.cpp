/*
 * Plays the router's side of a call over a SIPTestPeer: it polls for the phone's messages and
 * sends requests and answers built as text. registerPhone() has to come first, because it learns
 * the address that later requests go to. callAndAnswer() then sets up a call and returns the
 * dialog's To, which hangUp() needs for its BYE. Messages that don't match what a step waits for
 * are dropped.
 */
#include "ScriptedRouter.h"

#include "media/codec/G711.h"
#include "media/net/NetUtil.h"
#include "sip/SDPInfo.h"
#include "sip/SIPClient.h"

#include <cmath>
#include <numbers>
#include <thread>

namespace rz::bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool ScriptedRouter::registerPhone(test::RealTimeClient& phone)
{
    // The REGISTER is accepted without a challenge, so the password is never checked here.
    SIPConfig config;
    config.username = "alice";
    config.password = "secret";
    config.domain = "127.0.0.1";
    config.port = peer_.port();
    phone.client->registerAccount(config);
    const auto registration = nextWith("REGISTER");
    if (!registration)
        return false;
    client_ = registration->from;
    peer_.send(test::SIPTestPeer::response(registration->message, 200, "OK", {"Expires: 300"}), registration->from);
    return phone.waitFor(SIPEvent::registration(RegistrationStatus::registered()), 3000ms);
}

std::optional<ScriptedRouter::Received> ScriptedRouter::next(std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (auto received = peer_.take())
            return received;
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

std::optional<ScriptedRouter::Received> ScriptedRouter::nextWith(const std::string& what, std::chrono::milliseconds limit)
{
    // One deadline covers the whole search: if an unrelated message is dropped after 1000 ms of a
    // 3000 ms limit, 2000 ms remain for the next.
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        auto received = next(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
        if (!received)
            return std::nullopt;
        // The CSeq names the method in responses too, so "BYE" also finds a 200 OK whose CSeq is
        // "2 BYE".
        if (received->message.startLine().find(what) != std::string::npos
            || received->message.header("cseq").value_or("").find(what) != std::string::npos)
            return received;
    }
    return std::nullopt;
}

std::optional<ScriptedRouter::Answered> ScriptedRouter::callAndAnswer(test::RealTimeClient& phone, std::uint16_t farPort,
                                                                      const std::string& callID)
{
    // Events of earlier calls stay in the list, so only a count above this one shows that the new
    // call has come in.
    const auto calls = count<SIPEvent::IncomingCall>(phone.events());
    peer_.send(request("INVITE", callID, 1, "<sip:alice@127.0.0.1>", offer(farPort)), client_);
    if (!phone.waitFor([calls](const auto& events) { return count<SIPEvent::IncomingCall>(events) > calls; }, 3000ms))
        return std::nullopt;
    phone.client->answer();
    const auto ok = nextWith("SIP/2.0 200");
    if (!ok)
        return std::nullopt;
    Answered call;
    // Taken once the poll has found the 200 OK, so it can trail the arrival by about the 1 ms
    // sleep in next().
    call.okAt = Clock::now();
    const auto sdp = SDPInfo::parse(ok->message.body());
    if (!sdp)
        return std::nullopt;
    call.phonePort = std::uint16_t(sdp->port);
    // The To of the 200 OK carries the phone's tag, without which the ACK and the BYE would not
    // belong to the dialog.
    call.to = ok->message.header("to").value_or("");
    peer_.send(request("ACK", callID, 1, call.to), client_);
    return call;
}

void ScriptedRouter::hangUp(test::RealTimeClient& phone, const std::string& callID, const Answered& call)
{
    const auto ends = count<SIPEvent::CallEnded>(phone.events());
    peer_.send(request("BYE", callID, 2, call.to), client_);
    // Takes the phone's 200 OK to the BYE off the queue; left there, the next callAndAnswer()
    // could mistake it for the answer to its INVITE.
    nextWith("BYE");
    phone.waitFor([ends](const auto& events) { return count<SIPEvent::CallEnded>(events) > ends; }, 2000ms);
}

std::string ScriptedRouter::offer(std::uint16_t port)
{
    return "v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " + std::to_string(port)
         + " RTP/AVP 8 101\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=sendrecv\r\n";
}

std::vector<std::uint8_t> ScriptedRouter::tone()
{
    std::vector<std::int16_t> samples(8000);
    // At 8000 samples per second a 1 kHz period is 8 samples, so the buffer holds 1000 whole
    // periods and its end meets its start.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(12000 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 8000));
    return G711::encode(samples, std::uint8_t(8));
}

std::string ScriptedRouter::phoneURI() const
{
    return "sip:alice@" + NetUtil::ipString(client_) + ":" + std::to_string(client_.port);
}

std::string ScriptedRouter::request(const std::string& method, const std::string& callID, int cseq, const std::string& to,
                                    const std::string& body) const
{
    const std::string at = NetUtil::ipString(peer_.address()) + ":" + std::to_string(peer_.address().port);
    std::string text = method + " " + phoneURI() + " SIP/2.0\r\n";
    // Call-ID, method and CSeq make the branch, so call "in0" has "in0INVITE1", "in0ACK1" and
    // "in0BYE2" as separate transactions. Reusing a Call-ID would repeat them.
    text += "Via: SIP/2.0/UDP " + at + ";branch=z9hG4bK" + callID + method + std::to_string(cseq) + "\r\n";
    text += "Max-Forwards: 70\r\nFrom: \"Anna\" <sip:0301234567@127.0.0.1>;tag=router1\r\nTo: " + to + "\r\n";
    text += "Call-ID: " + callID + "\r\nCSeq: " + std::to_string(cseq) + " " + method + "\r\n";
    text += "Contact: <sip:0301234567@" + at + ">\r\n";
    if (!body.empty())
        text += "Content-Type: application/sdp\r\n";
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace rz::bench
