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
    // With a To tag an INVITE belongs to a dialog: ours, or none at all.
    if (SIPMessage::parameter("tag", invite.headerView("to"))) {
        answerReinvite(invite, source);
        return;
    }
    const std::string callID = invite.header("call-id").value_or("");
    if (!call_) {
        if (!socket_ || !core_.writer.account)
            return;
        // A dialog we still know is never a new call: the router may repeat the INVITE of a
        // call that has just ended (our answer to it was lost).
        if (answerInviteAgain(invite, source, callID))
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
        startStream(*dialog->rtp);
        dialog->applyMediaDirection();
        respond(invite, source, 100, "Trying");
        respond(invite, source, 180, "Ringing", dialog->localTag);
        core_.emit(SIPEvent::incomingCall(dialog->shownNumber(), dialog->displayName));
        return;
    }
    // Before call waiting may take the INVITE: a copy of one we know must not ring as a
    // second call.
    if (answerInviteAgain(invite, source, callID))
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

// An INVITE without a To tag on the Call-ID of a dialog we know: the dialog's own INVITE
// once more (the peer's From tag, the same CSeq) gets our answer again; anything else is no
// part of the dialog and changes nothing.
bool SIPClient::answerInviteAgain(const SIPMessage& invite, const IPv4Address& source, const std::string& callID)
{
    for (const DialogPtr& dialog : {call_, waiting_, held_, secondary_, closing_, closingSecondary_}) {
        if (!matches(dialog, callID))
            continue;
        const bool again = dialog->incomingInvite && dialog->incomingInvite->cseqNumber() == invite.cseqNumber()
                        && SIPMessage::parameter("tag", invite.headerView("from")) == dialog->remoteTag();
        const bool ended = dialog == closing_ || dialog == closingSecondary_;
        if (!again)
            respond(invite, source, 481, "Call/Transaction Does Not Exist", dialog->localTag);
        else if (dialog->finalResponse)
            // Our refusal again.
            core_.send(*dialog->finalResponse, source);
        else if (dialog->state == CallDialog::State::incomingRinging)
            respond(invite, source, 180, "Ringing", dialog->localTag);
        else if (!ended)
            dialog->answerCopyOfInvite(invite, source);
        // A copy of an INVITE we had answered with 200 OK of a call that is over is absorbed.
        return true;
    }
    return false;
}

// An INVITE with a To tag: a re-INVITE of one of our dialogs (Call-ID and both tags), or 481.
void SIPClient::answerReinvite(const SIPMessage& invite, const IPv4Address& source)
{
    for (const DialogPtr& dialog : {call_, held_, secondary_}) {
        if (!inDialog(dialog, invite))
            continue;
        if (dialog->state == CallDialog::State::confirmed)
            dialog->handleRemoteOffer(invite, source, false);
        else
            // Our own INVITE on this dialog is still pending.
            respond(invite, source, 491, "Request Pending", dialog->localTag);
        return;
    }
    if (inDialog(waiting_, invite)) {
        respond(invite, source, 491, "Request Pending", waiting_->localTag);
        return;
    }
    respond(invite, source, 481, "Call/Transaction Does Not Exist");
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
    startStream(*dialog->rtp);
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
    DialogPtr dialog;
    for (const DialogPtr& candidate : {call_, secondary_, held_}) {
        if (inDialog(candidate, ack)) {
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
