#include "sip/ClientTransactions.h"

#include "sip/SIPText.h"

#include <algorithm>


namespace rz {

std::shared_ptr<ClientTransactions> ClientTransactions::create(Environment environment)
{
    return std::shared_ptr<ClientTransactions>(new ClientTransactions(std::move(environment)));
}

std::shared_ptr<ClientTransaction> ClientTransactions::start(ClientTransaction::Request request, ResendPlan plan,
                                                             ClientTransaction::Handlers handlers)
{
    auto transaction = std::make_shared<ClientTransaction>(weak_from_this(), std::move(request), plan, std::move(handlers));
    transaction->attempt("");
    return transaction;
}

bool ClientTransactions::dispatch(const SIPMessage& response)
{
    const auto branch = response.topViaBranch();
    if (!branch)
        return false;
    // The method is the CSeq's second word, in any case.
    std::string_view method = SIPText::trim(response.headerView("cseq"));
    method = SIPText::trim(method.substr(std::min(method.find(' '), method.size())));
    method = method.substr(0, method.find(' '));
    const std::string_view callID = response.headerView("call-id");
    for (const std::shared_ptr<ClientTransaction>& candidate : live_) {
        // A CANCEL shares its INVITE's branch; the branch alone is ours to make, so the
        // Call-ID must be the request's too.
        if (candidate->method().size() == method.size() && SIPText::startsWithNoCase(method, candidate->method())
            && candidate->callID() == callID && candidate->carries(*branch)) {
            const std::shared_ptr<ClientTransaction> transaction = candidate;
            transaction->receive(response, *branch);
            return true;
        }
    }
    return false;
}

void ClientTransactions::cancelAll()
{
    // Cancelling leaves the table; the transactions are taken out of it first.
    auto live = std::move(live_);
    live_.clear();
    for (auto& transaction : live)
        transaction->cancel();
}

std::size_t ClientTransactions::size() const
{
    return live_.size();
}

void ClientTransactions::enroll(const std::shared_ptr<ClientTransaction>& transaction)
{
    live_.push_back(transaction);
}

void ClientTransactions::leave(const ClientTransaction& transaction)
{
    std::erase_if(live_, [&](const auto& candidate) { return candidate.get() == &transaction; });
}

} // namespace rz
