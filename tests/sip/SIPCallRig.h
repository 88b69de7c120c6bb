#pragma once

#include "SIPClientHarness.h"
#include "SIPTestPeer.h"
#include "media/rtp/WireTap.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rz::test {

// A registered client in virtual time, the router it talks to (a scripted peer), and a plain
// socket standing in for the far end's RTP. Everything the client sends to the router can be
// read with next(); what the router sends is delivered with deliver().
class SIPCallRig {
public:
    using Received = SIPTestPeer::Received;

    explicit SIPCallRig(bool hd = false, std::uint64_t seed = 7);
    // With an audio engine on the in-memory sound server `sound`.
    SIPCallRig(std::shared_ptr<AudioBackend> sound, bool hd = false);

    std::shared_ptr<AudioBackend> sound;
    SIPClientHarness h;
    SIPTestPeer router;
    WireTap media;
    SIPConfig config;
    // The client's signalling address.
    IPv4Address client;

    // The next message the client sent to the router; a failure when none came.
    Received next();
    // Makes the client known to the router and registers it.
    void start(bool hd);
    // True when the client has sent nothing more to the router.
    bool quiet();
    // Sends to the client and runs it until it has taken the datagram in.
    void deliver(const std::string& text);
    // Delivers the router's response to `request`, as SIPTestPeer::response writes it.
    void respond(const Received& request, int code, const std::string& reason, const std::vector<std::string>& lines = {},
                 const std::string& body = {})
    {
        deliver(SIPTestPeer::response(request.message, code, reason, lines, body));
    }

    // An SDP body whose audio goes to `media` (or `port`).
    std::string sdp(const std::vector<int>& payloads = {8, 0}, const std::string& direction = "sendrecv",
                    std::optional<int> telephoneEvent = 101, const std::string& address = "127.0.0.1",
                    std::optional<std::uint16_t> port = std::nullopt) const;
    // A request from the router to the client. The Via branch is made from the Call-ID, the
    // method and the CSeq number, so a repeated request is a byte-for-byte copy; a CANCEL
    // shares its INVITE's branch. Inside a dialog the rig has seen (its INVITE went one way
    // and an answer with a tag the other), From and To carry both parties' tags as RFC 3261
    // has them, unless `lines` give their own: only the dialog's INVITE again and a CANCEL
    // go without the client's tag.
    std::string request(const std::string& method, const std::string& callID, std::int64_t cseq, const std::vector<std::string>& lines = {},
                        const std::string& body = {}) const;
    // An incoming call's INVITE as the router sends it.
    std::string invite(const std::string& callID, std::int64_t cseq, const std::string& body,
                       const std::string& from = "\"Anna\" <sip:0301234567@fritz.box>;tag=caller1",
                       const std::vector<std::string>& extra = {}) const;

    // Dials and returns the INVITE.
    Received dial(const std::string& number = "0301234567");
    // Dials and connects with 200 OK and sdp(); returns the 200 OK text the router sent.
    Received connectOutgoing(const std::string& number = "0301234567", const std::vector<std::string>& extra = {});
    // Rings an incoming call and reads the 100 and 180; returns the INVITE text.
    std::string ring(const std::string& callID = "in1@fritz.box", const std::string& body = {});
    // Rings (with the offer `body`, sdp() when empty) and answers; reads the 200 OK and
    // acknowledges it. Returns the INVITE text.
    std::string connectIncoming(const std::string& callID = "in1@fritz.box", const std::string& body = {});

    template <typename Case>
    std::vector<Case> eventsOf() const
    {
        std::vector<Case> found;
        for (const SIPEvent& event : h.events) {
            if (auto payload = event.as<Case>())
                found.push_back(*payload);
        }
        return found;
    }
    std::size_t eventCount() const { return h.events.size(); }

private:
    // Both parties of a dialog as the router's requests name them, by Call-ID.
    struct Dialog {
        std::string router;     // From of the router's requests, with the router's tag once known
        std::string client;     // To of the router's requests, with the client's tag once known
        std::string inviteTo;   // To of the router's INVITE, without a tag
        std::int64_t inviteCSeq = -1;
    };
    // Learns the parties and tags of a message that went between the router and the client.
    void learn(const SIPMessage& message, bool fromRouter);

    std::map<std::string, Dialog> dialogs_;
};

} // namespace rz::test
