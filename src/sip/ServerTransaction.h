#pragma once

#include "media/net/IPv4Address.h"
#include "platform/engine/SerialQueue.h"
#include "sip/ResendPlan.h"

#include <functional>
#include <memory>
#include <string>

namespace rz {

// The twin of a client transaction on our side of an INVITE: an answer that must arrive goes
// out again as its plan says until the ACK shows it did (RFC 3261 17.2.1, Timer G and H, for
// a refusal; the Parts' pace for our 200 OK). Touched only on the SIP queue; its timers hold
// it weakly.
class ServerTransaction : public std::enable_shared_from_this<ServerTransaction> {
public:
    using After = std::function<std::shared_ptr<Timer>(Duration, std::function<void()>)>;
    using Send = std::function<void(const std::string& text, const IPv4Address& to)>;
    // The owner's side; every member may be empty.
    struct Handlers {
        // Asked before each resend: false ends the resends.
        std::function<bool()> wanted{};
        // The resends ended without an ACK: the plan ran out, or the answer was no longer
        // wanted.
        std::function<void()> onEnd{};
    };

    // Sends `text` to `to` and keeps resending it.
    static std::shared_ptr<ServerTransaction> start(After after, Send send, std::string text, IPv4Address to, ResendPlan plan,
                                                    Handlers handlers);
    ~ServerTransaction();
    ServerTransaction(const ServerTransaction&) = delete;
    ServerTransaction& operator=(const ServerTransaction&) = delete;

    const std::string& text() const { return text_; }
    // Resends still run: neither the ACK came nor the plan ran out.
    bool waiting() const { return waiting_; }
    // The ACK came: no more resends.
    void acknowledge();
    // Ends the resends quietly (the dialog left).
    void cancel();

private:
    ServerTransaction(After after, Send send, std::string text, IPv4Address to, ResendPlan plan, Handlers handlers);
    // Sets the one timer for the resend `interval` after `now` (both counted from the first
    // send), or for the end of waiting when that comes first.
    void arm(Duration now, Duration interval);
    void due(Duration now, Duration interval);
    void end(bool notify);

    const After after_;
    const Send send_;
    const std::string text_;
    const IPv4Address to_;
    const ResendPlan plan_;
    const Handlers handlers_;
    int sends_ = 1;
    bool waiting_ = true;
    std::shared_ptr<Timer> timer_;
};

} // namespace rz
