/*
 * Keeps the refusals that wait for an ACK, each repeated by its own ServerTransaction. They report
 * nothing when their plan runs out, so refuse() and acknowledge() first sweep out the ended ones,
 * and waiting() skips those not yet swept.
 */
#include "sip/ServerTransactions.h"

namespace rz {

void ServerTransactions::refuse(const SIPMessage& invite, std::string text, const IPv4Address& to)
{
    forgetEnded();
    entries_.push_back({invite.header("call-id").value_or(""), invite.cseqNumber(),
                        ServerTransaction::start(after_, send_, std::move(text), to, ResendPlan::refusal(), {})});
}

bool ServerTransactions::acknowledge(const SIPMessage& ack)
{
    forgetEnded();
    const std::string callID = ack.header("call-id").value_or("");
    const std::int64_t cseq = ack.cseqNumber();
    for (Entry& entry : entries_) {
        if (entry.callID == callID && entry.cseq == cseq) {
            entry.transaction->acknowledge();
            // Drops the entry just ended, so a second copy of the same ACK finds nothing here and
            // gives false.
            forgetEnded();
            return true;
        }
    }
    return false;
}

void ServerTransactions::cancelAll()
{
    for (Entry& entry : entries_)
        entry.transaction->cancel();
    entries_.clear();
}

std::size_t ServerTransactions::waiting() const
{
    std::size_t count = 0;
    for (const Entry& entry : entries_)
        count += entry.transaction->waiting() ? 1 : 0;
    return count;
}

void ServerTransactions::forgetEnded()
{
    std::erase_if(entries_, [](const Entry& entry) { return !entry.transaction->waiting(); });
}

} // namespace rz
