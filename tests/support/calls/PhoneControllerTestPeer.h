#pragma once

#include "calls/PhoneController.h"

#include <optional>

namespace rz {

// Reaches the controller's private state. Tests of the controller set up what the rules of
// incoming calls would have set before the end of a call (an announcement, its reason, a
// blocked caller, a quick action's note); the views' tests put it into any published state
// without a SIP client (the setters below change the published fields as the controller's
// own code does, each with its change signal, and run nothing else).
class PhoneControllerTestPeer {
public:
    explicit PhoneControllerTestPeer(PhoneController& controller) : c_(controller) {}

    void setActiveAnnouncement(std::optional<AnnouncementAction> action) { c_.setActiveAnnouncement(action); }
    void setAnnouncementReason(std::optional<QString> reason) { c_.setAnnouncementReason(reason); }
    void setAnnouncementStatus(std::optional<QString> status) { c_.setAnnouncementStatus(status); }
    void setBlockedCall(bool blocked) { c_.blockedCall_ = blocked; }
    void setQuickActionNote(std::optional<QString> note) { c_.quickActionNote_ = std::move(note); }
    void setWaitingActionNote(std::optional<QString> note) { c_.waitingActionNote_ = std::move(note); }
    // An outgoing call being set up, as dialling starts one.
    void beginOutgoing(const QString& number)
    {
        c_.beginCall(number, CallDirection::outgoing, std::nullopt);
        c_.setState(PhoneCallState::calling(number));
    }
    // A call of any kind with the current-call fields as a new call has them (the store's
    // contact gives name and VIP flag); a connected one starts now.
    void putCall(PhoneCallState::Kind kind, const QString& number, const std::optional<QString>& name,
                 CallDirection direction)
    {
        if (kind == PhoneCallState::Kind::idle) {
            clearCall();
            return;
        }
        c_.beginCall(number, direction, name);
        switch (kind) {
        case PhoneCallState::Kind::calling:
            c_.setState(PhoneCallState::calling(number));
            break;
        case PhoneCallState::Kind::ringing:
            c_.setState(PhoneCallState::ringing(number));
            break;
        default:
            c_.setState(PhoneCallState::connected(number));
            c_.setStartedAt(c_.now());
            break;
        }
    }
    // Back to idle as the end of a call cleans up, without a history row or notification.
    void clearCall()
    {
        c_.setActiveAnnouncement(std::nullopt);
        c_.setAnnouncementStatus(std::nullopt);
        c_.setAnnouncementReason(std::nullopt);
        c_.voicemailForCurrentCall_ = false;
        c_.blockedCall_ = false;
        c_.quickActionNote_.reset();
        c_.setCurrentMemo(QString());
        c_.setDtmfTyped(QString());
        c_.setCurrentCallbackNeeded(false);
        c_.setCurrentIsVIP(false);
        c_.setHDCall(false);
        c_.setState(PhoneCallState::idle());
        c_.setRemoteRinging(false);
        c_.setMuted(false);
        c_.setHeld(false);
        c_.setHoldPending(false);
        c_.setRemoteHeld(false);
        c_.setTransferring(false);
        c_.localHoldActive_ = false;
        c_.setCurrentNumber(QString());
        c_.setCurrentName(std::nullopt);
        c_.setStartedAt(std::nullopt);
    }
    // The published fields one by one.
    void setMode(CallMode mode)
    {
        if (c_.mode_ != mode) {
            c_.mode_ = mode;
            emit c_.modeChanged();
        }
    }
    void setRegistration(const RegistrationStatus& status) { c_.setRegistration(status); }
    void setStartedAt(std::optional<TimePoint> at) { c_.setStartedAt(at); }
    void setCurrentName(std::optional<QString> name) { c_.setCurrentName(name); }
    void setMuted(bool on) { c_.setMuted(on); }
    void setHeld(bool on) { c_.setHeld(on); }
    void setHoldPending(bool on) { c_.setHoldPending(on); }
    void setRemoteHeld(bool on) { c_.setRemoteHeld(on); }
    void setRemoteRinging(bool on) { c_.setRemoteRinging(on); }
    void setHDCall(bool on) { c_.setHDCall(on); }
    void setCurrentIsVIP(bool on) { c_.setCurrentIsVIP(on); }
    void setTransferring(bool on) { c_.setTransferring(on); }
    void setDtmfTyped(const QString& text) { c_.setDtmfTyped(text); }
    void setAudioNotice(std::optional<QString> text) { c_.setAudioNotice(text); }
    void setLastError(std::optional<QString> text) { c_.setLastError(text); }
    void setWaitingCaller(std::optional<CallParty> party) { c_.setWaitingCaller(party); }
    void setHeldCall(std::optional<CallParty> party) { c_.setHeldCall(party); }

    // The device watcher's report of a change.
    void devicesChanged() { c_.audioDevicesChanged(); }

    bool resumedFromHold() const { return c_.resumedFromHold_; }
    bool voicemailForCurrentCall() const { return c_.voicemailForCurrentCall_; }
    bool reconnectPending() const { return c_.reconnectTimer_ != nullptr; }
    bool waitingToneRuns() const { return c_.waitingToneTimer_ != nullptr; }
    CallDirection direction() const { return c_.direction_; }
    const std::optional<QString>& quickActionNote() const { return c_.quickActionNote_; }
    const std::optional<QString>& waitingActionNote() const { return c_.waitingActionNote_; }
    bool blockedCall() const { return c_.blockedCall_; }
    TimePoint now() const { return c_.now(); }

private:
    PhoneController& c_;
};

} // namespace rz
