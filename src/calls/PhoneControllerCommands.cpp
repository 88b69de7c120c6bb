// The call commands of the views, the menu bar and the notifications: answering, refusing
// and ending the current call, and bringing the main window forward.

#include "calls/PhoneController.h"

#include "platform/desktop/CallNotifier.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/WindowActivation.h"
#include "sounds/RingtonePlayer.h"
#include "store/PhoneStore.h"

namespace rz {

void PhoneController::beginCall(const QString& number, CallDirection direction, const std::optional<QString>& name)
{
    const std::optional<Contact> contact = store_ ? store_->contact(number) : std::nullopt;
    setCurrentNumber(number);
    setCurrentName(contact ? std::optional<QString>(contact->displayName()) : name);
    direction_ = direction;
    setStartedAt(std::nullopt);
    setRemoteRinging(false);
    setMuted(false);
    setHeld(false);
    setHoldPending(false);
    setRemoteHeld(false);
    localHoldActive_ = false;
    setCurrentMemo(QString());
    setDtmfTyped(QString());
    quickActionNote_.reset();
    setCurrentCallbackNeeded(false);
    setAnnouncementReason(std::nullopt);
    blockedCall_ = false;
    setCurrentIsVIP(contact && contact->isVip());
}

void PhoneController::stopRingingAndPreview()
{
    env_.ringer->stop();
    cancel(previewTimer_);
    setPreviewingTone(std::nullopt);
}

void PhoneController::answer()
{
    if (state_.kind() != PhoneCallState::Kind::ringing)
        return;
    stopRingingAndPreview();
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    setActiveAnnouncement(std::nullopt);
    setAnnouncementStatus(std::nullopt);
    if (mode_ == CallMode::sip) {
        // The call is answered whatever the user decides about the microphone.
        if (env_.microphone->status() == MicrophoneAccess::Status::notDetermined) {
            QPointer<PhoneController> self(this);
            env_.microphone->request([self](bool) {
                if (self)
                    self->sip().answer();
            });
        } else {
            sip().answer();
        }
    }
    setState(PhoneCallState::connected(state_.number()));
    setStartedAt(now());
    enableHeadsetMuteGesture();
}

void PhoneController::reject()
{
    if (state_.kind() != PhoneCallState::Kind::ringing)
        return;
    stopRingingAndPreview();
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    if (mode_ == CallMode::sip)
        sip().reject();
    finishCall(CallDirection::missed);
}

void PhoneController::hangUp()
{
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    stopRingingAndPreview();
    if (mode_ == CallMode::sip && state_.kind() != PhoneCallState::Kind::idle && !env_.showcase)
        sip().hangUp();
    switch (state_.kind()) {
    case PhoneCallState::Kind::calling:
        finishCall(CallDirection::outgoing);
        break;
    case PhoneCallState::Kind::ringing:
        finishCall(CallDirection::missed);
        break;
    case PhoneCallState::Kind::connected:
        finishCall(direction_);
        break;
    case PhoneCallState::Kind::idle:
        break;
    }
}

void PhoneController::showMainWindow()
{
    if (!env_.windows->raiseMainWindow() && openMainWindow_)
        openMainWindow_();
}

void PhoneController::handleNotificationAction(const CallNotifier::Action&)
{
    // The notification buttons map onto call commands that the remaining command set adds
    // (taking and refusing a waiting call, calling back, opening a section).
}

} // namespace rz
