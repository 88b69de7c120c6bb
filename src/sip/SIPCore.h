#pragma once

#include "media/net/IPv4Address.h"
#include "platform/engine/Random.h"
#include "platform/engine/SerialQueue.h"
#include "sip/ClientTransactions.h"
#include "sip/SIPEvent.h"
#include "sip/SIPLog.h"
#include "sip/SIPWriter.h"
#include "sip/ServerTransactions.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace rz {

// What every part of the SIP client works with on the SIP queue "reziziriza.sip": timers
// that run only while the client exists, identifiers, events to the owner, sending with the
// log, the writer with our address and account, and the transactions. The client owns it
// and all the parts that use it, so they hold it by reference.
class SIPCore {
public:
    using Seconds = std::chrono::duration<double>;
    using Handler = std::function<void(const SIPEvent&)>;
    // Hands one datagram to the socket; false when there is none.
    using Transport = std::function<bool(std::span<const std::uint8_t>, const IPv4Address&)>;

    SIPCore(std::shared_ptr<SerialQueue> queue, std::shared_ptr<RandomSource> random, MainThreadHandoff mainThread, Handler handler);
    SIPCore(const SIPCore&) = delete;
    SIPCore& operator=(const SIPCore&) = delete;

    // Work and timers run only while `guard` (the client) exists. Set before anything runs.
    void setLifeGuard(std::weak_ptr<const void> guard) { guard_ = std::move(guard); }
    void setTransport(Transport transport) { transport_ = std::move(transport); }

    // ---- The queue.
    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }
    // Any thread.
    void post(std::function<void()> work);
    // Posts to the SIP queue like post(), for a callback that may outlive the client and the
    // core: the work then never runs.
    std::function<void(std::function<void()>)> poster() const;
    // Keep the timer to cancel it.
    std::shared_ptr<Timer> after(Seconds delay, std::function<void()> work);

    // ---- Identifiers: `length` characters from a-z and 0-9, 16 for branches, Call-IDs and
    // cnonces, 10 for tags; a branch is "z9hG4bK" and 16 of them.
    std::string randomID(std::size_t length) { return random_->token(length); }
    std::string newBranch() { return "z9hG4bK" + randomID(16); }
    RandomSource& random() { return *random_; }
    const std::shared_ptr<RandomSource>& randomSource() const { return random_; }

    // Hands the event to the owner's handler on the main thread; events arrive in the order
    // emitted, and the handler never runs on the SIP queue. (Qt code includes this header
    // where Qt's keyword macro `emit` is defined.)
#pragma push_macro("emit")
#undef emit
    void emit(SIPEvent event);
#pragma pop_macro("emit")

    // ---- Sending. Without a socket nothing is sent and nothing is logged.
    // To `to`, or to the registrar when none is given, then into the log.
    void send(const std::string& text, std::optional<IPv4Address> to = std::nullopt);
    // Our answer to `request`; a final refusal of an INVITE goes out again until its ACK.
    void respond(const SIPMessage& request, int code, std::string text, const IPv4Address& to);
    // An answer of ours that goes out again as `plan` says until its ACK.
    std::shared_ptr<ServerTransaction> answerUntilAck(std::string text, const IPv4Address& to, const ResendPlan& plan,
                                                      ServerTransaction::Handlers handlers);
    // The registrar's address: where requests go.
    IPv4Address server;
    // Our address and the account, for every header line that carries them.
    SIPWriter writer;
    SIPLog log;

    ClientTransactions& transactions() { return *transactions_; }
    ServerTransactions& refusals() { return refusals_; }
    // The credentials line answering `challenge`, or nothing (also without an account).
    std::optional<std::string> authorization(const SIPMessage& challenge, std::string_view method, std::string_view uri);

private:
    std::function<void()> guarded(std::function<void()> work) const;

    const std::shared_ptr<SerialQueue> queue_;
    const std::shared_ptr<RandomSource> random_;
    const MainThreadHandoff mainThread_;
    const Handler handler_;
    std::weak_ptr<const void> guard_;
    Transport transport_;
    std::shared_ptr<ClientTransactions> transactions_;
    ServerTransactions refusals_;
};

} // namespace rz
