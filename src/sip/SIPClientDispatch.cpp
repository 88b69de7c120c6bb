#include "sip/SIPClient.h"

namespace rz {

void SIPClient::handleRequest(const SIPMessage& request, const IPv4Address& source)
{
    const std::string method = request.method();
    const std::string callID = request.header("call-id").value_or("");

    if (method == "INVITE") {
        handleIncomingInvite(request, source);
        return;
    }
    if (method == "ACK") {
        handleAck(request);
        return;
    }
    if (method == "BYE") {
        send(buildResponse(request, 200, "OK"), source);
        if (matches(call_, callID))
            endCall(std::nullopt, true);
        else if (matches(secondary_, callID))
            endSecondary(secondary_);
        else if (matches(held_, callID))
            endHeld(held_, true);
        else if (matches(waiting_, callID))
            endWaiting(waiting_, false);
        return;
    }
    if (method == "CANCEL") {
        send(buildResponse(request, 200, "OK"), source);
        if (matches(call_, callID) && call_->state == CallDialog::State::incomingRinging && call_->incomingInvite) {
            refuseInvite(*call_, 487, "Request Terminated");
            endCall(std::nullopt, true);
        } else if (matches(waiting_, callID) && waiting_->incomingInvite) {
            refuseInvite(*waiting_, 487, "Request Terminated");
            endWaiting(waiting_, false);
        }
        return;
    }
    if (method == "UPDATE") {
        if (matches(secondary_, callID)) {
            handleRemoteOffer(request, source, secondary_, true);
        } else if (matches(held_, callID)) {
            handleRemoteOffer(request, source, held_, true);
        } else if (matches(waiting_, callID)) {
            send(buildResponse(request, 200, "OK", waiting_->localTag, {}, true), source);
        } else if (matches(call_, callID)) {
            if (call_->state == CallDialog::State::confirmed)
                handleRemoteOffer(request, source, call_, true);
            else
                send(buildResponse(request, 200, "OK", call_->localTag, {}, true), source);
        } else {
            send(buildResponse(request, 481, "Call/Transaction Does Not Exist"), source);
        }
        return;
    }
    if (method == "OPTIONS" || method == "NOTIFY" || method == "INFO") {
        send(buildResponse(request, 200, "OK"), source);
        if (method == "NOTIFY")
            handleTransferNotify(request);
        return;
    }
    send(buildResponse(request, 501, "Not Implemented"), source);
}

void SIPClient::handleResponse(const SIPMessage& response)
{
    const std::string method = response.cseqMethod();
    const std::int64_t status = response.statusCode();
    const std::string callID = response.header("call-id").value_or("");

    if (method == "REGISTER") {
        if (!regCallID_.empty() && callID == regCallID_)
            handleRegisterResponse(response);
        return;
    }
    if (matches(call_, callID)) {
        const DialogPtr dialog = call_;
        if (method == "INVITE")
            handleInviteResponse(response, dialog);
        else if (method == "REFER" && dialog->transferInProgress)
            handleReferResponse(response, dialog);
        return;
    }
    if (method == "INVITE" && status >= 300) {
        // The 487 after our CANCEL, and every failure of a dialog that has ended.
        sendFailureAck(response, std::nullopt, {});
        return;
    }
    const bool challenge = status == 401 || status == 407;
    // A challenge to the BYE of an ended dialog is answered once.
    auto answerByeChallenge = [&](CallDialog& dialog) {
        if (dialog.byeAuthTried)
            return;
        dialog.byeAuthTried = true;
        if (auto line = authorization(response, "BYE", dialog.requestURI))
            sendBye(dialog, line);
    };
    if (matches(closingSecondary_, callID)) {
        if (method == "BYE" && challenge)
            answerByeChallenge(*closingSecondary_);
        return;
    }
    if (matches(closing_, callID)) {
        CallDialog& dialog = *closing_;
        if (method == "INVITE" && status >= 200 && status <= 299) {
            // The peer accepted after we cancelled or gave up: take the call and end it.
            adoptDialogState(response, dialog);
            adoptContact(response, dialog);
            sendAck(dialog, response.cseqNumber());
            sendBye(dialog);
        } else if (method == "BYE" && challenge) {
            answerByeChallenge(dialog);
        }
    }
}

} // namespace rz
