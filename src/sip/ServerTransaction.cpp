/*
 * Sends one answer and repeats it until it is acknowledged, cancelled, no longer wanted or out of
 * time or tries. start() sends once and arms the timer; when it fires, due() either ends the
 * waiting or sends again and arms the next one. Ending is final: nothing sets waiting_ again.
 */
#include "sip/ServerTransaction.h"

#include "sip/CancelTimer.h"

#include <algorithm>

namespace rz {

std::shared_ptr<ServerTransaction> ServerTransaction::start(After after, Send send, std::string text, IPv4Address to, ResendPlan plan,
                                                            Handlers handlers)
{
    // Arming needs weak_from_this(), which works only once a shared_ptr owns the object, so it
    // cannot move into the constructor.
    auto transaction = std::shared_ptr<ServerTransaction>(
        new ServerTransaction(std::move(after), std::move(send), std::move(text), to, plan, std::move(handlers)));
    transaction->send_(transaction->text_, transaction->to_);
    transaction->arm(Duration::zero(), plan.first);
    return transaction;
}

ServerTransaction::ServerTransaction(After after, Send send, std::string text, IPv4Address to, ResendPlan plan, Handlers handlers)
    : after_(std::move(after)), send_(std::move(send)), text_(std::move(text)), to_(to), plan_(plan), handlers_(std::move(handlers))
{
}

ServerTransaction::~ServerTransaction()
{
    cancelTimer(timer_);
}

void ServerTransaction::acknowledge()
{
    if (waiting_)
        end(false);
}

void ServerTransaction::cancel()
{
    if (waiting_)
        end(false);
}

void ServerTransaction::arm(Duration now, Duration interval)
{
    // One timer for whatever comes first, the next resend or the end of waiting (Timer H).
    const bool resend = interval > Duration::zero();
    const bool giveUp = plan_.giveUp > Duration::zero();
    if (!resend && !giveUp)
        return;
    // With giveUp at 32 s, now at 31.5 s and an interval of 4 s, the timer runs for 0.5 s and ends
    // the waiting instead of resending.
    const Duration deadline = resend && (!giveUp || now + interval < plan_.giveUp) ? now + interval : plan_.giveUp;
    timer_ = after_(deadline - now, [weak = weak_from_this(), deadline, interval] {
        if (auto self = weak.lock(); self && self->waiting_)
            self->due(deadline, interval);
    });
}

void ServerTransaction::due(Duration now, Duration interval)
{
    timer_.reset();
    const bool over = plan_.giveUp > Duration::zero() && now >= plan_.giveUp;
    const bool exhausted = plan_.sends > 0 && sends_ >= plan_.sends;
    // The first send counts too: with a limit of 3 there are two resends, and the third firing
    // ends it. A limit of 0 means none.
    if (over || exhausted || (handlers_.wanted && !handlers_.wanted())) {
        end(true);
        return;
    }
    ++sends_;
    send_(text_, to_);
    arm(now, std::min(2 * interval, plan_.longest));
}

void ServerTransaction::end(bool notify)
{
    // Cleared before onEnd runs, so a handler that calls cancel() or acknowledge() changes
    // nothing.
    waiting_ = false;
    cancelTimer(timer_);
    if (notify && handlers_.onEnd)
        handlers_.onEnd();
}

} // namespace rz
