#pragma once

#include "media/net/IPv4Address.h"
#include "sip/SIPMessage.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace rz::test {

// A SIP endpoint a test scripts by hand: a plain UDP socket on a loopback address of its
// choice (127.0.0.2 is another host as far as the client can tell). It never blocks:
// poll() reads what has arrived, so a test can drive virtual time in between.
class SIPTestPeer {
public:
    explicit SIPTestPeer(const std::string& ip = "127.0.0.1", std::uint16_t port = 0);
    ~SIPTestPeer();
    SIPTestPeer(const SIPTestPeer&) = delete;
    SIPTestPeer& operator=(const SIPTestPeer&) = delete;

    IPv4Address address() const { return address_; }
    std::uint16_t port() const { return address_.port; }

    // Reads every waiting datagram; true when at least one message is queued.
    bool poll();
    // The oldest queued message with the raw text it came as, and its sender.
    struct Received {
        SIPMessage message;
        std::string text;
        IPv4Address from;
    };
    std::optional<Received> take();
    std::size_t queued() const { return inbox_.size(); }

    void send(const std::string& text, const IPv4Address& to);
    // A response to `request` with its Via, From, To (a tag added when it has none),
    // Call-ID and CSeq, the given lines and an empty body, sent back to `to`.
    void respond(const SIPMessage& request, int code, const std::string& reason, const std::vector<std::string>& lines,
                 const IPv4Address& to);
    // The text of such a response, with an SDP `body` when given; `toTag` is added when To has
    // none (and nothing when it is empty).
    static std::string response(const SIPMessage& request, int code, const std::string& reason, const std::vector<std::string>& lines = {},
                                const std::string& body = {}, const std::string& toTag = "peer1");

private:
    int fd_ = -1;
    IPv4Address address_;
    std::deque<Received> inbox_;
};

// The header names of a message, in order.
std::vector<std::string> headerNames(const SIPMessage& message);
// The branch of the first Via.
std::string branchOf(const SIPMessage& message);
// The tag parameter of a From or To value; empty without one.
std::string tagOf(const std::string& value);
// The tag of a received message's To.
std::string tagOf(const SIPTestPeer::Received& received);

} // namespace rz::test
