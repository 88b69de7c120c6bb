/*
 * Provides the client's shared plumbing: guarded work on the queue, events to the main thread, and
 * sending with a log. Work and timers are wrapped so that they check the life guard when they run,
 * not when they are queued. Both transaction helpers reach timers and sending through callbacks
 * into this object, so all outgoing text passes through one send, which also writes the log.
 */
#include "sip/SIPCore.h"

#include "sip/Digest.h"

#include <algorithm>

namespace rz {

namespace {

// Timer deadlines far beyond any sensible SIP time (a registrar may grant anything up to
// 2^32 - 1 seconds, or garbage) must not overflow the clock.
Duration clampedDelay(SIPCore::Seconds delay)
{
    // This is 2^32 seconds: 2.5 stays 2.5, while 1e12 is cut to 4294967296.
    constexpr double longest = 4294967296.0;
    const double seconds = delay.count();
    // Written as a negation so that NaN, for which every comparison is false, also gives zero, as
    // negative delays do.
    if (!(seconds > 0))
        return Duration::zero();
    return std::chrono::duration_cast<Duration>(SIPCore::Seconds(std::min(seconds, longest)));
}

} // namespace

// log is declared before random_ and so is initialised first; it copies the pointer before random_
// moves it away. The callbacks capture this, which stays valid because the class cannot be copied.
SIPCore::SIPCore(std::shared_ptr<SerialQueue> queue, std::shared_ptr<RandomSource> random, MainThreadHandoff mainThread, Handler handler)
    : log(random), queue_(std::move(queue)), random_(std::move(random)), mainThread_(std::move(mainThread)), handler_(std::move(handler)),
      refusals_([this](Duration delay, std::function<void()> work) { return after(delay, std::move(work)); },
                [this](const std::string& text, const IPv4Address& to) { send(text, to); })
{
    transactions_ = ClientTransactions::create({
        .after = [this](Duration delay, std::function<void()> work) { return after(delay, std::move(work)); },
        .send = [this](const std::string& text) { send(text); },
        .newBranch = [this] { return newBranch(); },
        .authorize = [this](const SIPMessage& challenge, std::string_view method, std::string_view uri) {
            return authorization(challenge, method, uri);
        },
    });
}

std::function<void()> SIPCore::guarded(std::function<void()> work) const
{
    // The guard is copied here, so work wrapped before setLifeGuard holds an empty one and never
    // runs. The locked pointer is kept until work returns, so the client cannot be destroyed
    // halfway through.
    return [guard = guard_, work = std::move(work)] {
        if (auto alive = guard.lock())
            work();
    };
}

void SIPCore::post(std::function<void()> work)
{
    queue_->post(guarded(std::move(work)));
}

std::function<void(std::function<void()>)> SIPCore::poster() const
{
    // Captures the queue and the guard by value instead of this; calling post() from here would
    // touch a core that may be gone.
    return [queue = queue_, guard = guard_](std::function<void()> work) {
        queue->post([guard, work = std::move(work)] {
            if (auto alive = guard.lock())
                work();
        });
    };
}

std::shared_ptr<Timer> SIPCore::after(Seconds delay, std::function<void()> work)
{
    return queue_->postAfter(clampedDelay(delay), guarded(std::move(work)));
}

void SIPCore::emit(SIPEvent event)
{
    // The handler is copied with the event: the main thread never reads client state.
    mainThread_([handler = handler_, event = std::move(event)] {
        // An empty handler is allowed; the event is then dropped.
        if (handler)
            handler(event);
    });
}

void SIPCore::send(const std::string& text, std::optional<IPv4Address> to)
{
    // Logging depends on the transport returning true, so a message that was not handed over
    // leaves no entry in the log.
    if (!transport_ || !transport_({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, to.value_or(server)))
        return;
    log.add(text, SIPLog::sentSummary(text), true);
}

void SIPCore::respond(const SIPMessage& request, int code, std::string text, const IPv4Address& to)
{
    // A 486 to an INVITE goes to refusals_, which repeats it. A 180 to an INVITE, or a 486 to
    // another method, is sent once.
    if (code >= 300 && request.method() == "INVITE")
        refusals_.refuse(request, std::move(text), to);
    else
        send(text, to);
}

std::shared_ptr<ServerTransaction> SIPCore::answerUntilAck(std::string text, const IPv4Address& to, const ResendPlan& plan,
                                                           ServerTransaction::Handlers handlers)
{
    // Unlike a refusal, this transaction is returned to the caller, who also supplies its handlers
    // and resend plan.
    return ServerTransaction::start([this](Duration delay, std::function<void()> work) { return after(delay, std::move(work)); },
                                    [this](const std::string& answer, const IPv4Address& address) { send(answer, address); }, std::move(text),
                                    to, plan, std::move(handlers));
}

std::optional<std::string> SIPCore::authorization(const SIPMessage& challenge, std::string_view method, std::string_view uri)
{
    if (!writer.account)
        return std::nullopt;
    return Digest::authorization(*writer.account, challenge, method, uri, *random_);
}

} // namespace rz
