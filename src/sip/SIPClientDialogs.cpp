#include "sip/SIPClient.h"

#include "sip/CancelTimer.h"

namespace rz {

// Every assignment of the current call goes through here: it moves the diagnostics along.
void SIPClient::setCall(DialogPtr dialog)
{
    call_ = std::move(dialog);
    diagnostics_.setStream(call_ ? call_->rtp : nullptr, core_.writer.localIP);
}

bool SIPClient::matches(const DialogPtr& dialog, std::string_view callID)
{
    return dialog && dialog->callID == callID;
}

bool SIPClient::inDialog(const DialogPtr& dialog, const SIPMessage& request)
{
    return matches(dialog, request.headerView("call-id"))
        && SIPMessage::parameter("tag", request.headerView("to")) == dialog->localTag
        && SIPMessage::parameter("tag", request.headerView("from")) == dialog->remoteTag();
}

bool SIPClient::cancels(const DialogPtr& dialog, const SIPMessage& cancel)
{
    if (!matches(dialog, cancel.headerView("call-id")) || !dialog->incomingInvite)
        return false;
    const SIPMessage& invite = *dialog->incomingInvite;
    const auto branch = cancel.topViaBranch();
    return branch && branch == invite.topViaBranch() && cancel.cseqNumber() == invite.cseqNumber();
}

// Removes the current call: timers, audio and stream stop, it moves to `closing_`, and with
// `notify` the owner hears `callEnded(reason)`. Sends nothing itself.
void SIPClient::endCall(std::optional<std::string> reason, bool notify)
{
    DialogPtr dialog = call_;
    if (!dialog)
        return;
    deliverRecording(*dialog, false);
    dialog->cancelTimers();
    stopAudio(*dialog);
    dialog->rtp->stop();
    closing_ = dialog;
    setCall(nullptr);
    if (notify)
        core_.emit(SIPEvent::callEnded(std::move(reason)));
    if (waiting_)
        rejectWaitingCall(busyPlan());
    if (held_)
        resumeHeldAfterActiveEnded(held_);
}

// Parks an ended waiting, held or secondary dialog for late messages.
void SIPClient::retireOther(DialogPtr dialog)
{
    dialog->cancelTimers();
    dialog->rtp->stop();
    closingSecondary_ = dialog;
}

void SIPClient::endWaiting(DialogPtr dialog, bool announced)
{
    if (!dialog || dialog != waiting_)
        return;
    clearWaiting();
    retireOther(dialog);
    core_.emit(SIPEvent::waitingEnded(dialog->shownNumber(), dialog->displayName, announced));
}

// Empties the waiting slot and cancels the timer that would turn its caller away.
void SIPClient::clearWaiting()
{
    cancelTimer(waitingTimer_);
    waiting_.reset();
}

void SIPClient::endHeld(DialogPtr dialog, bool notify)
{
    if (!dialog || dialog != held_)
        return;
    retireOther(dialog);
    held_.reset();
    if (notify)
        core_.emit(SIPEvent::heldEnded());
}

void SIPClient::endSecondary(DialogPtr dialog)
{
    if (!dialog || dialog != secondary_)
        return;
    deliverRecording(*dialog, true);
    retireOther(dialog);
    secondary_.reset();
    core_.emit(SIPEvent::busyCallHandled(dialog->shownNumber(), dialog->displayName));
}

// Disconnecting: the waiting caller gets 486, the held call a BYE.
void SIPClient::endWaitingAndHeld(bool sendSignals)
{
    if (DialogPtr dialog = waiting_) {
        if (sendSignals)
            dialog->refuseInvite(486, "Busy Here");
        endWaiting(dialog, false);
    }
    if (DialogPtr dialog = held_) {
        if (sendSignals && dialog->state == CallDialog::State::confirmed)
            dialog->sendBye();
        if (held_ != dialog)
            return;
        endHeld(dialog, true);
    }
}

void SIPClient::endDialogsLocally()
{
    endWaiting(waiting_, false);
    endHeld(held_, true);
    endCall(std::nullopt, true);
    endSecondary(secondary_);
}

void SIPClient::endDialogsForUnregister()
{
    endWaitingAndHeld(true);
    hangUpCall();
    if (secondary_ && secondary_->state == CallDialog::State::confirmed) {
        DialogPtr dialog = secondary_;
        dialog->sendBye();
        endSecondary(dialog);
    }
}

} // namespace rz
