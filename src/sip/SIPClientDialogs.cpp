#include "sip/SIPClient.h"

namespace rz {

void SIPClient::setCall(DialogPtr dialog)
{
    call_ = std::move(dialog);
    setDiagnosticsSource(call_ ? call_->rtp : nullptr);
}

bool SIPClient::matches(DialogPtr dialog, std::string_view callID)
{
    return dialog && dialog->callID == callID;
}

std::string SIPClient::shownNumber(const CallDialog& dialog)
{
    return dialog.number.empty() ? std::string("Unbekannt") : dialog.number;
}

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
        emit(SIPEvent::callEnded(std::move(reason)));
    if (waiting_)
        rejectWaitingCall(busyPlan());
    if (held_)
        resumeHeldAfterActiveEnded(held_);
}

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
    emit(SIPEvent::waitingEnded(shownNumber(*dialog), dialog->displayName, announced));
}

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
        emit(SIPEvent::heldEnded());
}

void SIPClient::endSecondary(DialogPtr dialog)
{
    if (!dialog || dialog != secondary_)
        return;
    deliverRecording(*dialog, true);
    retireOther(dialog);
    secondary_.reset();
    emit(SIPEvent::busyCallHandled(shownNumber(*dialog), dialog->displayName));
}

void SIPClient::endWaitingAndHeld(bool sendSignals)
{
    if (DialogPtr dialog = waiting_) {
        if (sendSignals && dialog->incomingInvite)
            send(buildResponse(*dialog->incomingInvite, 486, "Busy Here", dialog->localTag), dialog->incomingSource);
        endWaiting(dialog, false);
    }
    if (DialogPtr dialog = held_) {
        if (sendSignals && dialog->state == CallDialog::State::confirmed)
            sendBye(*dialog);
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
        sendBye(*dialog);
        endSecondary(dialog);
    }
}

std::optional<std::string> SIPClient::reasonText(std::int64_t status, std::string_view phrase)
{
    switch (status) {
    case 404:
    case 484: return "Diese Nummer gibt es nicht.";
    case 408: return "Keine Antwort.";
    case 480: return "Teilnehmer nicht erreichbar.";
    case 486:
    case 600: return "Besetzt.";
    case 487: return std::nullopt;
    case 503: return "Leitung nicht verfügbar (503). Ist in der FRITZ!Box eine Rufnummer für ausgehende Anrufe eingestellt?";
    case 603: return "Anruf wurde abgelehnt.";
    default: return "Anruf fehlgeschlagen: " + std::to_string(status) + " " + std::string(phrase);
    }
}

} // namespace rz
