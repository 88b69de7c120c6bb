/*
 * Drives one request from its first send to its end. attempt() builds the text, sends it and sets
 * the resend, notice and give-up times; arm() keeps a single timer for the earliest of them, and
 * due() acts on what has come and arms again. receive() ends the resends on a provisional answer,
 * turns a challenge into a new attempt(), or finishes. The table's entry may be the last
 * reference, so code that runs on after finish() needs one of its own.
 */
#include "sip/ClientTransaction.h"

#include "sip/CancelTimer.h"
#include "sip/ClientTransactions.h"
#include "sip/SIPWriter.h"

#include <algorithm>

namespace rz {

ClientTransaction::ClientTransaction(std::weak_ptr<ClientTransactions> table, Request request, ResendPlan plan, Handlers handlers)
    : table_(std::move(table)), request_(std::move(request)), plan_(plan), handlers_(std::move(handlers))
{
}

ClientTransaction::~ClientTransaction()
{
    cancelTimer(timer_);
}

void ClientTransaction::cancel()
{
    if (!finished_)
        finish();
}

void ClientTransaction::attempt(const std::string& credentials)
{
    auto table = table_.lock();
    if (!table)
        return;
    // Without `nextCSeq` the count starts at 1, and a retry gets 2.
    cseq_ = request_.nextCSeq ? request_.nextCSeq() : cseq_ + 1;
    // Enrolled once, before the send, so that even an immediate answer finds it. This needs an
    // owning shared_ptr, which is why the constructor cannot do it.
    if (branches_.empty())
        table->enroll(shared_from_this());
    branches_.push_back(branches_.empty() && !request_.branch.empty() ? request_.branch : table->environment_.newBranch());
    text_ = request_.text(cseq_, branches_.back(), credentials);
    if (text_.empty()) {
        // Its owner is gone; nothing is left to ask.
        finish();
        return;
    }
    sends_ = 0;
    proceeding_ = false;
    transmit();
    // Times count from this attempt's first send.
    elapsed_ = Duration::zero();
    interval_ = plan_.first;
    nextResend_ = plan_.first > Duration::zero() ? std::optional(plan_.first) : std::nullopt;
    // `answered_` lasts across attempts: a retry after a challenge has no give-up time if the plan
    // gives up only in silence.
    const bool giveUp = plan_.giveUp > Duration::zero() && !(plan_.giveUpOnlyInSilence && answered_);
    giveUpAt_ = giveUp ? std::optional(plan_.giveUp) : std::nullopt;
    noticeAt_ = plan_.notice > Duration::zero() ? std::optional(plan_.notice) : std::nullopt;
    arm();
}

void ClientTransaction::transmit()
{
    if (auto table = table_.lock()) {
        ++sends_;
        table->environment_.send(text_);
    }
}

void ClientTransaction::arm()
{
    // One timer for whatever comes first.
    cancelTimer(timer_);
    auto table = table_.lock();
    std::optional<Duration> next = nextResend_;
    for (const std::optional<Duration>& other : {giveUpAt_, noticeAt_}) {
        if (other && (!next || *other < *next))
            next = other;
    }
    if (!table || !next)
        return;
    const Duration deadline = *next;
    // `elapsed_` moves only in due(), so the difference is right only when called from there or
    // from attempt(). After a resend at 500 ms with the next at 1500 ms, the timer runs 1000 ms.
    timer_ = table->environment_.after(deadline - elapsed_, [weak = weak_from_this(), deadline] {
        if (auto self = weak.lock(); self && !self->finished_)
            self->due(deadline);
    });
}

void ClientTransaction::due(Duration now)
{
    timer_.reset();
    elapsed_ = now;
    // Giving up goes before a notice or resend due at the same moment, and the handler already
    // finds the transaction finished.
    if (giveUpAt_ && *giveUpAt_ <= now) {
        finish();
        if (handlers_.onGiveUp)
            handlers_.onGiveUp();
        return;
    }
    if (noticeAt_ && *noticeAt_ <= now) {
        noticeAt_.reset();
        if (handlers_.onNotice)
            handlers_.onNotice();
        // The handler may have cancelled the transaction; going on would send and arm again.
        if (finished_)
            return;
    }
    if (nextResend_ && *nextResend_ <= now) {
        nextResend_.reset();
        // When no longer wanted, `nextResend_` stays empty, so this attempt is not sent again,
        // while the other times still run.
        if (!handlers_.wanted || handlers_.wanted()) {
            transmit();
            // In the proceeding state the pace is the longest interval at once (RFC 3261 Timer E).
            interval_ = proceeding_ ? plan_.longest : std::min(2 * interval_, plan_.longest);
            // `sends_` includes the first send: a limit of 3 allows two resends, 0 any number.
            // With a first interval of 500 ms and a longest of 4 s, sends fall at 0, 0.5, 1.5,
            // 3.5, 7.5 and 11.5 s.
            if (plan_.sends == 0 || sends_ < plan_.sends)
                nextResend_ = now + interval_;
        }
    }
    arm();
}

bool ClientTransaction::carries(std::string_view branch) const
{
    return std::find(branches_.begin(), branches_.end(), branch) != branches_.end();
}

void ClientTransaction::receive(const SIPMessage& response, std::string_view branch)
{
    // The table may let go of this transaction on the way.
    const auto self = shared_from_this();
    const std::int64_t status = response.statusCode();
    answered_ = true;
    if (request_.method == "INVITE" && status >= 300) {
        // Every failure is acknowledged, also one of an attempt a retry replaced.
        auto table = table_.lock();
        auto ack = SIPWriter::failureAck(response, request_.uri, request_.routes);
        if (table && ack)
            table->environment_.send(*ack);
    }
    if (branch != branches_.back() || finished_)
        return;
    if (status < 200) {
        proceeding_ = true;
        if (!plan_.throughProvisional)
            nextResend_.reset();
        if (plan_.giveUpOnlyInSilence)
            giveUpAt_.reset();
        // The timer already set stays: when it comes, it waits for what is left. Only when
        // nothing is left does it go now.
        if (!nextResend_ && !giveUpAt_ && !noticeAt_)
            cancelTimer(timer_);
        if (handlers_.onResponse)
            handlers_.onResponse(response);
        return;
    }
    if ((status == 401 || status == 407) && answerChallenge(response))
        return;
    // Finished before the owner hears of it, so a handler that cancels does nothing twice. A
    // challenge left unanswered ends here too, as a final answer.
    finish();
    if (handlers_.onResponse)
        handlers_.onResponse(response);
}

bool ClientTransaction::answerChallenge(const SIPMessage& response)
{
    auto table = table_.lock();
    if (!table || retries_ >= plan_.digestRetries || (handlers_.wanted && !handlers_.wanted()))
        return false;
    const auto credentials = table->environment_.authorize(response, request_.method, request_.uri);
    if (!credentials)
        return false;
    ++retries_;
    // arm() within it cancels the refused attempt's timer; `retries_` is not reset, so the plan's
    // limit holds for all attempts together.
    attempt(*credentials);
    if (handlers_.onRetry)
        handlers_.onRetry();
    return true;
}

void ClientTransaction::finish()
{
    finished_ = true;
    cancelTimer(timer_);
    if (auto table = table_.lock())
        table->leave(*this);
}

} // namespace rz
