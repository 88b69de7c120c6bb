#pragma once

#include "SIPClientTestPeer.h"
#include "SIPTestPeer.h"
#include "platform/engine/VirtualTime.h"
#include "platform/audio/AudioBackend.h"
#include "sip/SIPClient.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rz::test {

// One SIP client in virtual time with a seeded random source. Events handed to the "main
// thread" wait in a list until the test delivers them, which every helper here does after
// running the SIP queue; `events` then holds them in the order they arrived.
class SIPClientHarness {
public:
    explicit SIPClientHarness(std::uint64_t seed = 7, SIPClient::Environment environment = {});
    // With an audio engine on `sound` in the same virtual time.
    SIPClientHarness(std::shared_ptr<AudioBackend> sound, std::uint64_t seed = 7);

    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<SIPClient> client;
    std::vector<SIPEvent> events;
    // True once the handler ran while the SIP queue was running: it never may.
    bool handlerRanOnSIPQueue = false;

    SIPClientTestPeer internals() { return SIPClientTestPeer(*client); }

    // Runs what the SIP queue has due now, then delivers the events.
    void run();
    // Moves the clock, running every timer on the way, then delivers the events.
    void advance(std::chrono::duration<double> span);
    // Runs the SIP queue without moving the clock until `done` holds, waiting a bounded real
    // time for datagrams to arrive.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // The next message at `peer`, running the SIP queue meanwhile.
    std::optional<SIPTestPeer::Received> receive(SIPTestPeer& peer, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // Sends `text` from `peer` to the client at `to` and runs the client until it has taken the
    // datagram in (every datagram that parses is logged, also one it drops); false when it
    // did not.
    bool deliver(SIPTestPeer& peer, const std::string& text, const IPv4Address& to);

    // The registration states reported so far, in order.
    std::vector<RegistrationStatus> registrations() const;
    std::optional<RegistrationStatus> lastRegistration() const;

    static SIPConfig account(const SIPTestPeer& registrar, const std::string& username = "alice", const std::string& password = "secret");

private:
    void deliver();

    std::mutex mutex_;
    std::deque<std::function<void()>> handedOff_;
};

} // namespace rz::test
