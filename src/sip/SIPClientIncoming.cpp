#include "sip/SIPClient.h"

#include "media/base/SIPError.h"

namespace rz {

void SIPClient::answer()
{
    perform([](SIPClient& client) { client.answerIncomingCall(); });
}

void SIPClient::reject()
{
    perform([](SIPClient& client) { client.rejectIncomingCall(); });
}

void SIPClient::sendDTMF(char digit)
{
    perform([digit](SIPClient& client) {
        if (client.call_ && client.call_->state == CallDialog::State::confirmed)
            client.call_->rtp->sendDTMF(digit);
    });
}

void SIPClient::handleIncomingInvite(const SIPMessage& invite, const IPv4Address& source)
{
    const std::string callID = invite.header("call-id").value_or("");
    if (!call_) {
        if (!socket_ || !core_.writer.account)
            return;
        // A dialog we still know is never a new call: the busy-announced caller may re-offer
        // after the main call ended, and the router may repeat the INVITE of a call that has
        // just ended (our answer to it was lost).
        if (answerInviteOfKnownDialog(invite, source, callID))
            return;
        DialogPtr dialog;
        try {
            dialog = CallDialog::incoming(core_, *this, queues_, invite, source);
        } catch (const SIPError&) {
            respond(invite, source, 500, "Server Internal Error");
            return;
        }
        if (!dialog)
            return;
        setCall(dialog);
        dialog->rtp->start();
        dialog->applyMediaDirection();
        respond(invite, source, 100, "Trying");
        respond(invite, source, 180, "Ringing", dialog->localTag);
        core_.emit(SIPEvent::incomingCall(dialog->shownNumber(), dialog->displayName));
        return;
    }
    if (matches(call_, callID)) {
        const DialogPtr dialog = call_;
        if (dialog->state == CallDialog::State::incomingRinging)
            respond(invite, source, 180, "Ringing", dialog->localTag);
        else if (dialog->answerCopyOfInvite(invite, source))
            return;
        else if (dialog->state == CallDialog::State::confirmed)
            dialog->handleRemoteOffer(invite, source, false);
        else
            // Our own INVITE on this Call-ID is still pending.
            respond(invite, source, 491, "Request Pending", dialog->localTag);
        return;
    }
    if (matches(waiting_, callID)) {
        respond(invite, source, 180, "Ringing", waiting_->localTag);
        return;
    }
    // Before call waiting may take the INVITE: a re-INVITE of the held or busy-announced
    // caller, or a copy of one that has ended, must not ring as a second call.
    if (answerInviteOfKnownDialog(invite, source, callID))
        return;
    if (auto seconds = callWaitingSeconds(); seconds && !waiting_ && !held_ && call_->state == CallDialog::State::confirmed
                                             && !call_->announcement) {
        startWaitingCall(invite, source, *seconds);
        return;
    }
    if (!secondary_) {
        if (auto plan = busyPlan()) {
            startBusyAnnouncement(invite, source, std::move(*plan));
            return;
        }
    }
    respond(invite, source, 486, "Busy Here", core_.randomID(10));
}

// The INVITE of a dialog we hold besides the current call, or of one that has ended.
bool SIPClient::answerInviteOfKnownDialog(const SIPMessage& invite, const IPv4Address& source, const std::string& callID)
{
    for (const DialogPtr& dialog : {held_, secondary_}) {
        if (matches(dialog, callID)) {
            if (!dialog->answerCopyOfInvite(invite, source) && dialog->state == CallDialog::State::confirmed)
                dialog->handleRemoteOffer(invite, source, false);
            return true;
        }
    }
    for (const DialogPtr& ended : {closing_, closingSecondary_}) {
        if (!matches(ended, callID))
            continue;
        if (ended->incomingInvite && ended->incomingInvite->cseqNumber() == invite.cseqNumber()) {
            // The same INVITE again: our refusal again. A copy of an INVITE we had answered
            // with 200 OK is absorbed; that call is over.
            if (ended->finalResponse)
                core_.send(*ended->finalResponse, source);
        } else {
            respond(invite, source, 481, "Call/Transaction Does Not Exist", ended->localTag);
        }
        return true;
    }
    return false;
}

// A dialog for a caller while a call runs, its media started and 100 Trying sent; nothing
// after answering 486 (no RTP stream) or 488 itself.
SIPClient::DialogPtr SIPClient::makeSecondCallerDialog(const SIPMessage& invite, const IPv4Address& source)
{
    DialogPtr dialog;
    try {
        dialog = CallDialog::incoming(core_, *this, queues_, invite, source);
    } catch (const SIPError&) {
        respond(invite, source, 486, "Busy Here", core_.randomID(10));
        return nullptr;
    }
    if (!dialog)
        return nullptr;
    dialog->rtp->start();
    dialog->applyMediaDirection();
    respond(invite, source, 100, "Trying");
    return dialog;
}

void SIPClient::answerIncomingCall()
{
    const DialogPtr dialog = call_;
    if (!dialog)
        return;
    if (dialog->state == CallDialog::State::incomingRinging && dialog->incomingInvite) {
        dialog->sendAnswer();
        startAudio(*dialog);
    } else if (dialog->state == CallDialog::State::confirmed && dialog->announcement) {
        // The user takes over a call an announcement answered.
        dialog->stopAnnouncement();
        startAudio(*dialog);
    } else {
        return;
    }
    core_.emit(SIPEvent::callConnected());
    if (dialog->remoteHolding)
        core_.emit(SIPEvent::holdChanged(dialog->heldLocally(), true));
}

void SIPClient::rejectIncomingCall()
{
    const DialogPtr dialog = call_;
    if (!dialog)
        return;
    if (dialog->state == CallDialog::State::incomingRinging && dialog->incomingInvite) {
        dialog->refuseInvite(486, "Busy Here");
        endCall(std::nullopt, false);
    } else if (dialog->state == CallDialog::State::confirmed && dialog->announcement) {
        dialog->sendBye();
        endCall(std::nullopt, false);
    }
}

void SIPClient::handleAck(const SIPMessage& ack)
{
    // The ACK of one of our refusals ends its resends; a dialog has nothing more to do.
    if (core_.refusals().acknowledge(ack))
        return;
    const std::string callID = ack.header("call-id").value_or("");
    DialogPtr dialog;
    for (const DialogPtr& candidate : {call_, secondary_, held_}) {
        if (matches(candidate, callID)) {
            dialog = candidate;
            break;
        }
    }
    if (!dialog)
        return;
    switch (dialog->acknowledge(ack)) {
    case CallDialog::Acknowledged::nothing:
        break;
    case CallDialog::Acknowledged::inviteOffer:
        // The caller's answer to our offer: the call the user took now has its audio.
        if (dialog == call_ && !dialog->announcement)
            startAudio(*dialog);
        if (dialog == call_ && dialog->remoteHolding)
            core_.emit(SIPEvent::holdChanged(dialog->heldLocally(), true));
        break;
    case CallDialog::Acknowledged::reinviteOffer:
        if (dialog == call_)
            core_.emit(SIPEvent::holdChanged(dialog->heldLocally(), dialog->remoteHolding));
        break;
    }
    dialog->runPendingHold();
}

} // namespace rz
