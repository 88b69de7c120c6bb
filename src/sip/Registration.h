#pragma once

#include "platform/engine/SerialQueue.h"
#include "sip/ClientTransaction.h"
#include "sip/SIPCore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rz {

// The client's one registration at the router: REGISTER and its answer, the credentials a
// challenge asks for, the refresh before the granted time runs out, and unregistering. It
// reports its state as `registration` events. The client owns it and its socket; it runs on
// the SIP queue.
//
// Every REGISTER is a client transaction on RFC 3261 Timer E, so a lost datagram is sent
// again; the user still hears after 6 s when nothing final came, and a late final answer
// still counts.
class Registration {
public:
    // `closeSocket` ends the signalling once unregistering is over.
    Registration(SIPCore& core, std::function<void()> closeSocket) : core_(core), closeSocket_(std::move(closeSocket)) {}
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // Registers anew on a fresh socket: a new Call-ID and From tag, then REGISTER.
    void start();
    // Unregisters (REGISTER with expiry 0); `off` once the router agrees, or after 2 s.
    void stop();
    // Forgets the timers and the REGISTER under way (the socket closes).
    void reset();
    // A REGISTER answer no transaction waited for: a late final answer to our latest
    // request is handled as if it had come in time; any other is dropped.
    void lateAnswer(const SIPMessage& response);

    const std::string& callID() const { return callID_; }

private:
    void sendRegister(int expires);
    void handleAnswer(const SIPMessage& response);
    void registered(const SIPMessage& response);

    SIPCore& core_;
    const std::function<void()> closeSocket_;
    std::string callID_;
    std::string fromTag_;
    std::int64_t cseq_ = 0;
    bool unregistering_ = false;
    std::shared_ptr<ClientTransaction> request_;
    // The refresh.
    std::shared_ptr<Timer> refresh_;
    // The 2 s close timer while unregistering (the 6 s answer notice is the REGISTER's).
    std::shared_ptr<Timer> timeout_;
};

} // namespace rz
