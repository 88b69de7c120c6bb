#pragma once

#include "sip/SIPClient.h"

namespace rz {

// Reaches the parts beneath the client from tests where the SIP queue runs (in virtual time:
// the test thread), and fills dialog slots only their features fill otherwise.
class SIPClientTestPeer {
public:
    explicit SIPClientTestPeer(SIPClient& client) : client_(client) {}

    SIPCore& core() const { return client_.core_; }
    CallDiagnosticsSource& diagnostics() const { return client_.diagnostics_; }
    const std::shared_ptr<SerialQueue>& queue() const { return client_.core_.queue(); }
    void receive(std::span<const std::uint8_t> datagram, const IPv4Address& from) { client_.receive(datagram, from); }

    enum class Slot { waiting, held, secondary };
    // A dialog for `invite` in `slot`, ringing or answered; false when its offer was refused.
    bool placeIncoming(Slot slot, const SIPMessage& invite, const IPv4Address& source, bool answered)
    {
        auto dialog = slotOf(slot) = CallDialog::incoming(client_.core_, client_, client_.queues_, invite, source);
        if (dialog)
            dialog->rtp->start();
        if (dialog && answered)
            dialog->sendAnswer();
        return dialog != nullptr;
    }
    bool occupied(Slot slot) const { return slotOf(slot) != nullptr; }
    std::string localTag(Slot slot) const { return slotOf(slot) ? slotOf(slot)->localTag : std::string(); }
    bool hasCall() const { return client_.call_ != nullptr; }
    std::shared_ptr<RTPStream> callStream() const { return client_.call_ ? client_.call_->rtp : nullptr; }
    std::shared_ptr<RTPStream> stream(Slot slot) const { return slotOf(slot) ? slotOf(slot)->rtp : nullptr; }

private:
    SIPClient::DialogPtr& slotOf(Slot slot) const
    {
        return slot == Slot::waiting ? client_.waiting_ : slot == Slot::held ? client_.held_ : client_.secondary_;
    }

    SIPClient& client_;
};

} // namespace rz
