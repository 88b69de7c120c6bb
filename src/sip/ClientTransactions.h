#pragma once

#include "platform/engine/SerialQueue.h"
#include "sip/ClientTransaction.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rz {

// The client transactions under way, and where an answer goes: to the transaction whose
// request carried the answer's top Via branch, for the answer's CSeq method (RFC 3261
// 17.1.3; a CANCEL shares its INVITE's branch) and Call-ID. So any number of requests may
// be outstanding in one dialog, of one method or of several. Touched only on the SIP queue.
class ClientTransactions : public std::enable_shared_from_this<ClientTransactions> {
public:
    struct Environment {
        // A one-shot timer on the SIP queue.
        std::function<std::shared_ptr<Timer>(Duration, std::function<void()>)> after{};
        // Sends a request (or the ACK of a failure) to the registrar.
        std::function<void(const std::string&)> send{};
        std::function<std::string()> newBranch{};
        // The credentials line answering `challenge` for a request of `method` to `uri`;
        // nothing when it cannot be computed.
        std::function<std::optional<std::string>(const SIPMessage& challenge, std::string_view method, std::string_view uri)> authorize{};
    };

    static std::shared_ptr<ClientTransactions> create(Environment environment);

    // Sends the request's first attempt and follows it.
    std::shared_ptr<ClientTransaction> start(ClientTransaction::Request request, ResendPlan plan, ClientTransaction::Handlers handlers);
    // Hands the answer to its transaction; false when none is waiting for it (a stray).
    bool dispatch(const SIPMessage& response);
    // Ends every transaction without a word to their owners (the socket closes).
    void cancelAll();
    std::size_t size() const;

private:
    friend class ClientTransaction;
    explicit ClientTransactions(Environment environment) : environment_(std::move(environment)) {}

    void enroll(const std::shared_ptr<ClientTransaction>& transaction);
    void leave(const ClientTransaction& transaction);

    const Environment environment_;
    // Only a handful are under way at a time, so a list is quickest.
    std::vector<std::shared_ptr<ClientTransaction>> live_;
};

} // namespace rz
