#pragma once

#include "sip/ServerTransaction.h"
#include "sip/SIPMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rz {

// Our final refusals (300 and above) of INVITEs and re-INVITEs: each goes out again on
// Timer G until its ACK, for Timer H at most (RFC 3261 17.2.1), also when the dialog it
// refused is gone. An ACK belongs to a refusal by Call-ID and CSeq number: a peer that
// writes a new branch into the ACK of a failure is still understood. Touched only on the
// SIP queue.
class ServerTransactions {
public:
    ServerTransactions(ServerTransaction::After after, ServerTransaction::Send send) : after_(std::move(after)), send_(std::move(send)) {}

    // Sends `text`, a final refusal of `invite`, to `to` and repeats it until the ACK.
    void refuse(const SIPMessage& invite, std::string text, const IPv4Address& to);
    // True when the ACK belongs to a refusal still repeated, which it then ends.
    bool acknowledge(const SIPMessage& ack);
    void cancelAll();
    // Refusals still repeated.
    std::size_t waiting() const;

private:
    struct Entry {
        std::string callID;
        std::int64_t cseq;
        std::shared_ptr<ServerTransaction> transaction;
    };
    void forgetEnded();

    const ServerTransaction::After after_;
    const ServerTransaction::Send send_;
    std::vector<Entry> entries_;
};

} // namespace rz
