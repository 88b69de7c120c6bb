#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"
#include "media/codec/AudioCodec.h"

#include <algorithm>

namespace rz {

namespace {

// However short the setting, a waiting caller rings long enough to be noticed.
constexpr int shortestWait = 5;

} // namespace

void SIPClient::acceptWaiting()
{
    perform([](SIPClient& client) { client.acceptWaitingCall(); });
}

void SIPClient::rejectWaiting()
{
    perform([](SIPClient& client) {
        if (client.waiting_)
            client.rejectWaitingCall(client.busyPlan());
    });
}

void SIPClient::rejectWaiting(std::optional<AnnouncementPlan> plan)
{
    perform([plan = std::move(plan)](SIPClient& client) mutable { client.rejectWaitingCall(std::move(plan)); });
}

void SIPClient::swapCalls()
{
    perform([](SIPClient& client) { client.swapActiveAndHeld(); });
}

void SIPClient::startWaitingCall(const SIPMessage& invite, const IPv4Address& source, int seconds)
{
    const DialogPtr dialog = makeSecondCallerDialog(invite, source);
    if (!dialog)
        return;
    waiting_ = dialog;
    send(buildResponse(invite, 180, "Ringing", dialog->localTag), source);

    cancelTimer(waitingTimer_);
    waitingTimer_ = after(Seconds(std::max(seconds, shortestWait)), [weak = std::weak_ptr<CallDialog>(dialog)](SIPClient& client) {
        auto dialog = weak.lock();
        if (dialog && dialog == client.waiting_)
            client.rejectWaitingCall(client.busyPlan());
    });
    emit(SIPEvent::callWaiting(shownNumber(*dialog), dialog->displayName));
}

void SIPClient::rejectWaitingCall(std::optional<AnnouncementPlan> plan)
{
    const DialogPtr dialog = waiting_;
    if (!dialog || dialog->state != CallDialog::State::incomingRinging || !dialog->incomingInvite)
        return;
    if (!plan || secondary_) {
        refuseInvite(*dialog, 486, "Busy Here");
        endWaiting(dialog, false);
        return;
    }
    announceToWaiting(dialog, std::move(*plan));
}

void SIPClient::announceToWaiting(DialogPtr dialog, AnnouncementPlan plan)
{
    clearWaiting();
    secondary_ = dialog;
    sendAnswer(dialog);
    startAnnouncement(withoutRingThrough(std::move(plan)), dialog);
    emit(SIPEvent::waitingEnded(shownNumber(*dialog), dialog->displayName, true));
}

void SIPClient::acceptWaitingCall()
{
    const DialogPtr incoming = waiting_;
    const DialogPtr current = call_;
    if (!incoming || incoming->state != CallDialog::State::incomingRinging || !incoming->incomingInvite || !current
        || current->state != CallDialog::State::confirmed)
        return;
    // A parked call carries no announcement: what it recorded so far is a message, and the
    // hold music takes the greeting's place.
    deliverRecording(*current, false);
    placeOnLocalHold(*current);
    clearWaiting();
    held_ = current;
    setCall(incoming);
    sendAnswer(incoming);
    moveAudio(*current, *incoming);
    emit(SIPEvent::callsSwapped(true));
    emit(SIPEvent::holdChanged(false, incoming->remoteHolding));
}

void SIPClient::swapActiveAndHeld()
{
    const DialogPtr current = call_;
    const DialogPtr parked = held_;
    if (!current || !parked || current->state != CallDialog::State::confirmed || parked->state != CallDialog::State::confirmed)
        return;
    deliverRecording(*current, false);
    placeOnLocalHold(*current);
    releaseLocalHold(*parked);
    held_ = current;
    setCall(parked);
    moveAudio(*current, *parked);
    emit(SIPEvent::callsSwapped(false));
    emit(SIPEvent::holdChanged(heldLocally(*parked), parked->remoteHolding));
}

void SIPClient::moveAudio(CallDialog& from, CallDialog& to)
{
    const bool wasRunning = from.audioRunning;
    from.audioRunning = false;
    from.rtp->setOnAudio(nullptr);
    // A mute of the user does not carry over to the other call.
    if (audio_) {
        audio_->setInputMuted(false);
        audio_->setOutputMuted(false);
    }
    if (!wasRunning) {
        startAudio(to);
        return;
    }
    const bool wideband = AudioCodec::of(to.payloadType).wideband();
    if (!audio_ || wideband == audio_->wideband()) {
        // Same rate: the engine keeps running and feeds the other stream from the next frame.
        connectEngine(to);
        to.audioRunning = true;
        emit(SIPEvent::codecInfo(wideband));
        return;
    }
    audio_->setOnFrame(nullptr);
    audio_->stop();
    startAudio(to);
}

void SIPClient::resumeHeldAfterActiveEnded(DialogPtr dialog)
{
    if (!dialog || dialog != held_)
        return;
    if (dialog->state != CallDialog::State::confirmed) {
        // Never left behind in the slot to be taken back by a later call's end.
        endHeld(dialog, true);
        return;
    }
    held_.reset();
    releaseLocalHold(*dialog);
    setCall(dialog);
    startAudio(*dialog);
    emit(SIPEvent::heldResumed());
    emit(SIPEvent::holdChanged(heldLocally(*dialog), dialog->remoteHolding));
}

} // namespace rz
