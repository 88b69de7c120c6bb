#pragma once

#include "platform/engine/SerialQueue.h"
#include "sip/ResendPlan.h"
#include "sip/SIPMessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

class ClientTransactions;

// One request we send and the answers that belong to it (RFC 3261 17.1): its branch and
// CSeq number, its resends and give-up as its plan says, the ACK of an INVITE's failure, and
// the answer to a challenge with credentials, as a fresh attempt with the next CSeq number
// and a new branch. Answers reach it by the Via branch and CSeq method they carry (see
// ClientTransactions); answers to an attempt that a retry replaced are only acknowledged.
// Touched only on the SIP queue; its timers hold it weakly.
class ClientTransaction : public std::enable_shared_from_this<ClientTransaction> {
public:
    // What the owner of the request tells.
    struct Request {
        std::string method{};
        std::string callID{};
        // The Request-URI: the digest covers it, and an INVITE's failures are acknowledged to it.
        std::string uri{};
        // An INVITE's route set, for the ACK of a failure.
        std::vector<std::string> routes{};
        // The request's text for a CSeq number, a Via branch and a credentials line ("" for none).
        std::function<std::string(std::int64_t cseq, const std::string& branch, const std::string& credentials)> text{};
        // The CSeq number of the request, asked again for each retry with credentials.
        std::function<std::int64_t()> nextCSeq{};
        // The branch of the first attempt instead of a new one: a CANCEL shares its INVITE's.
        std::string branch{};
    };
    // The owner's side; every member may be empty.
    struct Handlers {
        // Every answer the transaction does not settle itself: the provisional ones and the
        // final one, also a challenge it does not answer.
        std::function<void(const SIPMessage&)> onResponse{};
        // A challenge was answered with a fresh request carrying credentials.
        std::function<void()> onRetry{};
        // No final answer within the plan's give-up time.
        std::function<void()> onGiveUp{};
        // No final answer within the plan's notice time; the waiting goes on.
        std::function<void()> onNotice{};
        // Asked before each resend and before a challenge is answered: false ends the
        // resends (the waiting goes on) and hands a challenge to `onResponse`.
        std::function<bool()> wanted{};
    };

    ClientTransaction(std::weak_ptr<ClientTransactions> table, Request request, ResendPlan plan, Handlers handlers);
    ~ClientTransaction();
    ClientTransaction(const ClientTransaction&) = delete;
    ClientTransaction& operator=(const ClientTransaction&) = delete;

    const std::string& method() const { return request_.method; }
    const std::string& callID() const { return request_.callID; }
    // Of the attempt now running.
    const std::string& branch() const { return branches_.back(); }
    std::int64_t cseq() const { return cseq_; }
    const std::string& text() const { return text_; }
    // Some answer came, to any attempt.
    bool answered() const { return answered_; }
    // A final answer came, the waiting gave up, or the owner cancelled it.
    bool finished() const { return finished_; }
    // Stops the resends and the waiting; answers that come later find no transaction.
    void cancel();

private:
    friend class ClientTransactions;

    void attempt(const std::string& credentials);
    void transmit();
    // Sets the one timer for the next resend, the notice or the give-up, whichever comes
    // first.
    void arm();
    // The timer came, `now` after the attempt's first send.
    void due(Duration now);
    // One of its attempts carried this branch.
    bool carries(std::string_view branch) const;
    // An answer whose top Via carried `branch`, one of this transaction's.
    void receive(const SIPMessage& response, std::string_view branch);
    bool answerChallenge(const SIPMessage& response);
    void finish();

    std::weak_ptr<ClientTransactions> table_;
    const Request request_;
    const ResendPlan plan_;
    const Handlers handlers_;
    // Every branch an attempt used, the running one last; answers to each of them come here.
    std::vector<std::string> branches_;
    std::int64_t cseq_ = 0;
    std::string text_;
    int sends_ = 0;
    int retries_ = 0;
    bool answered_ = false;
    // A provisional answer came to the attempt now running.
    bool proceeding_ = false;
    bool finished_ = false;
    // Times of the running attempt, counted from its first send.
    Duration elapsed_{};
    Duration interval_{};
    std::optional<Duration> nextResend_;
    std::optional<Duration> giveUpAt_;
    std::optional<Duration> noticeAt_;
    std::shared_ptr<Timer> timer_;
};

} // namespace rz
