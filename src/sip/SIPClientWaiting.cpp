/*
 * Handles a second caller who rings during a call, and the switching between an active and a held
 * call. Each public entry passes its work through perform to a private method that checks the
 * dialog states again before it acts. A dialog moves between four slots: waiting_ while it rings,
 * call_ when active, held_ when parked, and secondary_ while it hears an announcement. State
 * changes come first and events last, so the owner is told about slots that are already settled.
 */
#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"
#include "sip/CancelTimer.h"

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
    // The lambda is mutable so that the captured plan can be moved out; otherwise the capture
    // would be const and the move would become a copy.
    perform([plan = std::move(plan)](SIPClient& client) mutable { client.rejectWaitingCall(std::move(plan)); });
}

void SIPClient::swapCalls()
{
    perform([](SIPClient& client) { client.swapActiveAndHeld(); });
}

void SIPClient::startWaitingCall(const SIPMessage& invite, const IPv4Address& source, int seconds)
{
    // No dialog means there is nothing to ring: waiting_, the timer and the owner are left
    // untouched.
    const DialogPtr dialog = makeSecondCallerDialog(invite, source);
    if (!dialog)
        return;
    waiting_ = dialog;
    respond(invite, source, 180, "Ringing", dialog->localTag);

    cancelTimer(waitingTimer_);
    // A setting of 2 rings for 5 seconds, one of 20 for 20. The timer holds the dialog weakly and
    // compares it with waiting_, so a late timer cannot reject a different caller who has taken
    // the slot since.
    waitingTimer_ = core_.after(SIPCore::Seconds(std::max(seconds, shortestWait)), [this, weak = std::weak_ptr<CallDialog>(dialog)] {
        auto dialog = weak.lock();
        if (dialog && dialog == waiting_)
            rejectWaitingCall(busyPlan());
    });
    core_.emit(SIPEvent::callWaiting(dialog->shownNumber(), dialog->displayName));
}

void SIPClient::rejectWaitingCall(std::optional<AnnouncementPlan> plan)
{
    const DialogPtr dialog = waiting_;
    if (!dialog || dialog->state != CallDialog::State::incomingRinging || !dialog->incomingInvite)
        return;
    // secondary_ has room for one announcement; while it is taken, a further caller gets 486 even
    // with a plan.
    if (!plan || secondary_) {
        dialog->refuseInvite(486, "Busy Here");
        endWaiting(dialog, false);
        return;
    }
    announceToWaiting(dialog, std::move(*plan));
}

void SIPClient::announceToWaiting(DialogPtr dialog, AnnouncementPlan plan)
{
    clearWaiting();
    secondary_ = dialog;
    dialog->sendAnswer();
    startAnnouncement(std::move(plan), dialog, true);
    core_.emit(SIPEvent::waitingEnded(dialog->shownNumber(), dialog->displayName, true));
}

void SIPClient::acceptWaitingCall()
{
    const DialogPtr incoming = waiting_;
    const DialogPtr current = call_;
    // Both calls must qualify before anything changes, so a failed check leaves the active call
    // and the ringing one as they were.
    if (!incoming || incoming->state != CallDialog::State::incomingRinging || !incoming->incomingInvite || !current
        || current->state != CallDialog::State::confirmed)
        return;
    // A parked call carries no announcement: what it recorded so far is a message, and the
    // hold music takes the greeting's place.
    deliverRecording(*current, false);
    current->placeOnLocalHold();
    clearWaiting();
    held_ = current;
    setCall(incoming);
    incoming->sendAnswer();
    moveAudio(*current, *incoming);
    core_.emit(SIPEvent::callsSwapped(true));
    core_.emit(SIPEvent::holdChanged(false, incoming->remoteHolding));
}

void SIPClient::swapActiveAndHeld()
{
    // Local copies keep both dialogs reachable while the slots are reassigned: with A active and B
    // held, held_ becomes A and call_ becomes B.
    const DialogPtr current = call_;
    const DialogPtr parked = held_;
    if (!current || !parked || current->state != CallDialog::State::confirmed || parked->state != CallDialog::State::confirmed)
        return;
    deliverRecording(*current, false);
    current->placeOnLocalHold();
    parked->releaseLocalHold();
    held_ = current;
    setCall(parked);
    moveAudio(*current, *parked);
    core_.emit(SIPEvent::callsSwapped(false));
    core_.emit(SIPEvent::holdChanged(parked->heldLocally(), parked->remoteHolding));
}

void SIPClient::resumeHeldAfterActiveEnded(DialogPtr dialog)
{
    // The null check matters by itself: a null dialog would equal an empty held_.
    if (!dialog || dialog != held_)
        return;
    if (dialog->state != CallDialog::State::confirmed) {
        // Never left behind in the slot to be taken back by a later call's end.
        endHeld(dialog, true);
        return;
    }
    // The slot is emptied before setCall, so that the dialog is never both held and active.
    held_.reset();
    dialog->releaseLocalHold();
    setCall(dialog);
    startAudio(*dialog);
    core_.emit(SIPEvent::heldResumed());
    core_.emit(SIPEvent::holdChanged(dialog->heldLocally(), dialog->remoteHolding));
}

} // namespace rz
