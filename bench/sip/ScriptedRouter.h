#pragma once

#include "RealTimeClient.h"
#include "SIPTestPeer.h"
#include "media/net/IPv4Address.h"
#include "sip/SIPEvent.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rz::bench {

// The router of the benchmarks that put one of our phones (a RealTimeClient) through calls
// with a far end of their own: the router's messages are scripted here, on a SIPTestPeer, and
// the far end's media is a test::SpeakingFarEnd offering G.711 A-law.
class ScriptedRouter {
public:
    using Received = test::SIPTestPeer::Received;

    explicit ScriptedRouter(test::SIPTestPeer& peer) : peer_(peer) {}

    // Registers `phone` as "alice" and answers its REGISTER; false when it does not come
    // about. The phone's signalling address is client() from then on.
    bool registerPhone(test::RealTimeClient& phone);
    const IPv4Address& client() const { return client_; }

    // The next message from the phone, waiting up to `limit`.
    std::optional<Received> next(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
    // The next message whose first line or CSeq holds `what`.
    std::optional<Received> nextWith(const std::string& what, std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

    // An incoming call answered by the phone: the INVITE with an offer for `farPort` (call
    // `callID`), the phone's answer() once it rings, and the router's ACK to the 200 OK.
    struct Answered {
        std::chrono::steady_clock::time_point okAt; // when the 200 OK came
        std::uint16_t phonePort = 0;                // where the phone takes the far end's RTP
        std::string to;                             // the dialog's To, for the requests that follow
    };
    std::optional<Answered> callAndAnswer(test::RealTimeClient& phone, std::uint16_t farPort, const std::string& callID);
    // Ends that call from the router's side and waits (bounded) until the phone has ended it.
    void hangUp(test::RealTimeClient& phone, const std::string& callID, const Answered& call);

    // The far end's offer: PCMA and telephone events at `port`.
    static std::string offer(std::uint16_t port);
    // One second of a 1 kHz tone in A-law, seamless when repeated.
    static std::vector<std::uint8_t> tone();

private:
    std::string request(const std::string& method, const std::string& callID, int cseq, const std::string& to,
                        const std::string& body = {}) const;
    std::string phoneURI() const;

    test::SIPTestPeer& peer_;
    IPv4Address client_{};
};

// How many events of `Kind` the phone has reported (they pile up over a benchmark's calls).
template <typename Kind>
std::size_t count(const std::vector<SIPEvent>& events)
{
    return std::size_t(std::count_if(events.begin(), events.end(), [](const SIPEvent& e) { return e.as<Kind>() != nullptr; }));
}

} // namespace rz::bench
