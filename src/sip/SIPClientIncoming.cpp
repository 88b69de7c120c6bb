#include "sip/SIPClient.h"

#include "media/base/SIPError.h"

namespace rz {

namespace {

constexpr SIPClient::Seconds answerResendInterval{0.5};
constexpr int answerResends = 8;

} // namespace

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
    perform([digit](SIPClient& client) { client.sendDigit(digit); });
}

void SIPClient::handleIncomingInvite(const SIPMessage& invite, const IPv4Address& source)
{
    const std::string callID = invite.header("call-id").value_or("");

    if (!call_) {
        if (!socket_ || !config_)
            return;
        // A dialog we still know is never a new call: the busy-announced caller may re-offer
        // after the main call ended, and the router may repeat the INVITE of a call that has
        // just ended (our answer to it was lost).
        if (answerInviteOfSecondaryOrEnded(invite, source, callID))
            return;
        DialogPtr dialog;
        try {
            dialog = makeIncomingDialog(invite, source);
        } catch (const SIPError&) {
            send(buildResponse(invite, 500, "Server Internal Error"), source);
            return;
        }
        if (!dialog)
            return;
        setCall(dialog);
        dialog->rtp->start();
        applyMediaDirection(*dialog);
        send(buildResponse(invite, 100, "Trying"), source);
        send(buildResponse(invite, 180, "Ringing", dialog->localTag), source);
        emit(SIPEvent::incomingCall(shownNumber(*dialog), dialog->displayName));
        return;
    }

    if (matches(call_, callID)) {
        const DialogPtr dialog = call_;
        if (dialog->state == CallDialog::State::incomingRinging) {
            send(buildResponse(invite, 180, "Ringing", dialog->localTag), source);
        } else if (dialog->incomingInvite && dialog->incomingInvite->cseqNumber() == invite.cseqNumber() && dialog->okResponse) {
            send(*dialog->okResponse, source);
        } else if (dialog->state == CallDialog::State::confirmed) {
            handleRemoteOffer(invite, source, dialog, false);
        } else {
            // Our own INVITE on this Call-ID is still pending.
            send(buildResponse(invite, 491, "Request Pending", dialog->localTag), source);
        }
        return;
    }
    if (matches(waiting_, callID)) {
        send(buildResponse(invite, 180, "Ringing", waiting_->localTag), source);
        return;
    }
    if (matches(held_, callID)) {
        answerInviteOfOtherDialog(invite, source, held_);
        return;
    }
    // Before call waiting may take the INVITE: a re-INVITE of the busy-announced caller, or a
    // copy of one that has ended, must not ring as a second call.
    if (answerInviteOfSecondaryOrEnded(invite, source, callID))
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
    send(buildResponse(invite, 486, "Busy Here", randomID(10)), source);
}

void SIPClient::answerInviteOfOtherDialog(const SIPMessage& invite, const IPv4Address& source, DialogPtr dialog)
{
    if (dialog->incomingInvite && dialog->incomingInvite->cseqNumber() == invite.cseqNumber()) {
        if (dialog->okResponse)
            send(*dialog->okResponse, source);
        return;
    }
    if (dialog->state == CallDialog::State::confirmed)
        handleRemoteOffer(invite, source, dialog, false);
}

void SIPClient::answerInviteOfEndedDialog(const SIPMessage& invite, const IPv4Address& source, const CallDialog& dialog)
{
    if (dialog.incomingInvite && dialog.incomingInvite->cseqNumber() == invite.cseqNumber()) {
        // The same INVITE again: our refusal again. A copy of an INVITE we had answered with
        // 200 OK is absorbed; that call is over.
        if (dialog.finalResponse)
            send(*dialog.finalResponse, source);
        return;
    }
    send(buildResponse(invite, 481, "Call/Transaction Does Not Exist", dialog.localTag), source);
}

bool SIPClient::answerInviteOfSecondaryOrEnded(const SIPMessage& invite, const IPv4Address& source, const std::string& callID)
{
    if (matches(secondary_, callID)) {
        answerInviteOfOtherDialog(invite, source, secondary_);
        return true;
    }
    for (const DialogPtr& ended : {closing_, closingSecondary_}) {
        if (matches(ended, callID)) {
            answerInviteOfEndedDialog(invite, source, *ended);
            return true;
        }
    }
    return false;
}

SIPClient::DialogPtr SIPClient::makeIncomingDialog(const SIPMessage& invite, const IPv4Address& source)
{
    auto rtp = RTPStream::create(queues_, random_);
    auto dialog = std::make_shared<CallDialog>(false, invite.header("call-id").value_or(""), randomID(10), rtp,
                                               static_cast<std::int64_t>(random_->uniform(100000, 999999999)),
                                               CallDialog::State::incomingRinging);
    const std::string from = invite.header("from").value_or("");
    dialog->remoteHeader = from;
    dialog->localHeader = invite.header("to").value_or("") + ";tag=" + dialog->localTag;
    std::optional<std::string> uri;
    if (auto contact = invite.header("contact"))
        uri = SIPMessage::uri(*contact);
    const std::optional<std::string> fromURI = SIPMessage::uri(from);
    dialog->requestURI = uri ? *uri : fromURI.value_or("");
    dialog->number = fromURI ? SIPMessage::userPart(*fromURI) : std::string();
    dialog->displayName = SIPMessage::displayName(from);
    dialog->incomingInvite = invite;
    dialog->incomingSource = source;
    dialog->routeSet = invite.recordRoutes();
    dialog->lastRemoteReinviteCSeq = invite.cseqNumber();
    dialog->cseq = random_->uniform(1, 10000);

    if (takeRemoteSDP(invite.body(), *dialog))
        return dialog;
    send(buildResponse(invite, 488, "Not Acceptable Here", dialog->localTag), source);
    rtp->stop();
    return nullptr;
}

SIPClient::DialogPtr SIPClient::makeSecondCallerDialog(const SIPMessage& invite, const IPv4Address& source)
{
    DialogPtr dialog;
    try {
        dialog = makeIncomingDialog(invite, source);
    } catch (const SIPError&) {
        send(buildResponse(invite, 486, "Busy Here", randomID(10)), source);
        return nullptr;
    }
    if (!dialog)
        return nullptr;
    dialog->rtp->start();
    applyMediaDirection(*dialog);
    send(buildResponse(invite, 100, "Trying"), source);
    return dialog;
}

void SIPClient::sendAnswer(DialogPtr dialog)
{
    if (!dialog->incomingInvite)
        return;
    const std::string body = makeSDP(*dialog, false, dialog->mediaDirection);
    dialog->okResponse = buildResponse(*dialog->incomingInvite, 200, "OK", dialog->localTag, body, true);
    dialog->awaitingAck = true;
    dialog->state = CallDialog::State::confirmed;
    send(*dialog->okResponse, dialog->incomingSource);

    cancelTimer(dialog->timer);
    // UDP may lose the answer: it goes out again until the ACK shows it arrived.
    auto resent = std::make_shared<int>(0);
    dialog->timer = repeatingWhile(answerResendInterval, [weak = std::weak_ptr<CallDialog>(dialog), resent](SIPClient& client) {
        auto dialog = weak.lock();
        const bool inSlot = dialog && (dialog == client.call_ || dialog == client.secondary_ || dialog == client.held_);
        if (inSlot && dialog->awaitingAck && *resent < answerResends) {
            ++*resent;
            client.send(*dialog->okResponse, dialog->incomingSource);
            return true;
        }
        // Whatever else sets or clears the dialog's timer cancels this one first: the handle
        // still names this timer.
        if (dialog)
            dialog->timer.reset();
        return false;
    });
}

void SIPClient::refuseInvite(CallDialog& dialog, int code, std::string_view reason, const std::vector<std::string>& extraHeaders)
{
    if (!dialog.incomingInvite)
        return;
    dialog.finalResponse = buildResponse(*dialog.incomingInvite, code, reason, dialog.localTag, {}, false, extraHeaders);
    send(*dialog.finalResponse, dialog.incomingSource);
}

void SIPClient::answerIncomingCall()
{
    const DialogPtr dialog = call_;
    if (!dialog)
        return;
    if (dialog->state == CallDialog::State::incomingRinging && dialog->incomingInvite) {
        sendAnswer(dialog);
        startAudio(*dialog);
    } else if (dialog->state == CallDialog::State::confirmed && dialog->announcement) {
        // The user takes over a call an announcement answered.
        stopAnnouncement(*dialog);
        startAudio(*dialog);
    } else {
        return;
    }
    emit(SIPEvent::callConnected());
    if (dialog->remoteHolding)
        emit(SIPEvent::holdChanged(heldLocally(*dialog), true));
}

void SIPClient::rejectIncomingCall()
{
    const DialogPtr dialog = call_;
    if (!dialog)
        return;
    if (dialog->state == CallDialog::State::incomingRinging && dialog->incomingInvite) {
        refuseInvite(*dialog, 486, "Busy Here");
        endCall(std::nullopt, false);
    } else if (dialog->state == CallDialog::State::confirmed && dialog->announcement) {
        sendBye(*dialog);
        endCall(std::nullopt, false);
    }
}

void SIPClient::handleAck(const SIPMessage& ack)
{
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
    const std::int64_t number = ack.cseqNumber();
    if (dialog->awaitingAck && dialog->incomingInvite && dialog->incomingInvite->cseqNumber() == number) {
        dialog->awaitingAck = false;
        cancelTimer(dialog->timer);
    }
    if (dialog->awaitingReinviteAck && number == dialog->lastRemoteReinviteCSeq) {
        dialog->awaitingReinviteAck = false;
        cancelTimer(dialog->responseTimer);
        if (dialog->expectingAnswerInAck) {
            // Our 200 OK carried the offer; this ACK carries the answer.
            dialog->expectingAnswerInAck = false;
            if (takeRemoteSDP(ack.body(), *dialog)) {
                applyMediaDirection(*dialog);
                if (dialog == call_)
                    emit(SIPEvent::holdChanged(heldLocally(*dialog), dialog->remoteHolding));
            }
        }
    }
    runPendingHold(dialog);
}

void SIPClient::sendDigit(char digit)
{
    if (call_ && call_->state == CallDialog::State::confirmed)
        call_->rtp->sendDTMF(digit);
}

} // namespace rz
