#pragma once

#include "sip/SIPClient.h"

namespace rz {

// Reaches the client's internal frame from tests. Everything here must run where the SIP
// queue runs: in virtual time that is the test thread while it drives the clock.
class SIPClientTestPeer {
public:
    explicit SIPClientTestPeer(SIPClient& client) : client_(client) {}

    const std::shared_ptr<SerialQueue>& queue() const { return client_.queue_; }
    void setConfig(std::optional<SIPConfig> config) { client_.config_ = std::move(config); }
    void setLocalAddress(std::string ip, std::uint16_t port)
    {
        client_.localIP_ = std::move(ip);
        client_.localPort_ = port;
    }
    const std::string& registrationCallID() const { return client_.regCallID_; }
    // A registration in progress toward `server` without a socket: what is answered is
    // built but goes nowhere.
    void pretendRegistering(SIPConfig config, IPv4Address server, std::string callID, bool unregistering)
    {
        client_.config_ = std::move(config);
        client_.server_ = server;
        client_.localIP_ = "127.0.0.1";
        client_.localPort_ = 5062;
        client_.regCallID_ = std::move(callID);
        client_.regFromTag_ = "fuzztag";
        client_.unregistering_ = unregistering;
    }
    void receive(std::span<const std::uint8_t> datagram, const IPv4Address& from) { client_.receive(datagram, from); }

    std::string build(std::string_view startLine, const std::vector<std::string>& headers, std::string_view body) const
    {
        return SIPClient::build(startLine, headers, body);
    }
    std::string buildResponse(const SIPMessage& request, int code, std::string_view reason, const std::optional<std::string>& toTag = {},
                              std::string_view body = {}, bool includeContact = false,
                              const std::vector<std::string>& extraHeaders = {}) const
    {
        return client_.buildResponse(request, code, reason, toTag, body, includeContact, extraHeaders);
    }
    std::string via(std::string_view branch) const { return client_.via(branch); }
    std::string fromHeader(std::string_view tag) const { return client_.fromHeader(tag); }
    std::string contactHeader() const { return client_.contactHeader(); }
    std::string randomID(std::size_t length) { return client_.randomID(length); }

    void send(const std::string& text, std::optional<IPv4Address> to = std::nullopt) { client_.send(text, to); }
    void log(std::string_view text, std::string summary, bool outgoing) { client_.log(text, std::move(summary), outgoing); }
    void emit(SIPEvent event) { client_.emit(std::move(event)); }
    void perform(std::function<void(SIPClient&)> work) { client_.perform(std::move(work)); }
    std::shared_ptr<Timer> after(SIPClient::Seconds delay, std::function<void(SIPClient&)> work)
    {
        return client_.after(delay, std::move(work));
    }
    std::shared_ptr<Timer> repeating(SIPClient::Seconds every, std::function<void(SIPClient&)> work)
    {
        return client_.repeating(every, std::move(work));
    }

    // ---- Dialog slots. Only the current call is filled by calls themselves; the others are
    // filled here, as the features that use them would, to show where messages go.
    enum class Slot { waiting, held, secondary };
    // A dialog for `invite` from `source` in `slot`, ringing, or answered with 200 OK when
    // `answered` (its stream started). False when the INVITE's offer was refused.
    bool placeIncoming(Slot slot, const SIPMessage& invite, const IPv4Address& source, bool answered)
    {
        auto dialog = client_.makeIncomingDialog(invite, source);
        if (!dialog)
            return false;
        dialog->rtp->start();
        if (answered)
            client_.sendAnswer(dialog);
        slotOf(slot) = dialog;
        return true;
    }
    bool occupied(Slot slot) const { return slotOf(slot) != nullptr; }
    bool hasCall() const { return client_.call_ != nullptr; }
    // The RTP stream of the current call, or of the dialog in `slot`; null without one.
    std::shared_ptr<RTPStream> callStream() const { return client_.call_ ? client_.call_->rtp : nullptr; }
    std::shared_ptr<RTPStream> stream(Slot slot) const
    {
        const SIPClient::DialogPtr& dialog = slotOf(slot);
        return dialog ? dialog->rtp : nullptr;
    }

    void setDiagnosticsSource(const std::shared_ptr<RTPStream>& stream) { client_.setDiagnosticsSource(stream); }
    void beginRoutingArbitration() { client_.beginRoutingArbitration(); }
    void endRoutingArbitration() { client_.endRoutingArbitration(); }
    std::string arbiterStatus() const
    {
        std::lock_guard guard(client_.diagnosticsLock_);
        return client_.arbiterStatus_;
    }

private:
    SIPClient::DialogPtr& slotOf(Slot slot) const
    {
        switch (slot) {
        case Slot::waiting: return client_.waiting_;
        case Slot::held: return client_.held_;
        case Slot::secondary: break;
        }
        return client_.secondary_;
    }

    SIPClient& client_;
};

} // namespace rz
