#include "sip/SIPClient.h"

#include "sip/SIPText.h"

namespace rz {

void SIPClient::respond(const SIPMessage& request, const IPv4Address& source, int code, std::string_view reason,
                        const std::optional<std::string>& toTag, const std::vector<std::string>& extra)
{
    core_.respond(request, code, core_.writer.response(request, code, reason, toTag, {}, false, extra), source);
}

void SIPClient::handleRequest(const SIPMessage& request, const IPv4Address& source)
{
    const std::string method = request.method();
    const std::string callID = request.header("call-id").value_or("");
    if (method == "ACK") {
        handleAck(request);
        return;
    }
    if (auto problem = request.malformation()) {
        // A request we cannot read is answered as such, never guessed at.
        respond(request, source, 400, *problem);
        return;
    }
    if (method != "CANCEL") {
        // We support no extension a peer could require.
        if (auto required = request.header("require"); required && !SIPText::trim(*required).empty()) {
            respond(request, source, 420, "Bad Extension", std::nullopt, {"Unsupported: " + *required});
            return;
        }
    }
    if (method == "INVITE")
        handleIncomingInvite(request, source);
    else if (method == "BYE")
        answerBye(request, source, callID);
    else if (method == "CANCEL")
        answerCancel(request, source, callID);
    else if (method == "UPDATE")
        answerUpdate(request, source, callID);
    else if (method == "OPTIONS" || method == "NOTIFY" || method == "INFO") {
        respond(request, source, 200, "OK");
        // A NOTIFY may report on a transfer of the current call.
        if (method == "NOTIFY" && matches(call_, callID))
            call_->handleTransferNotify(request);
    } else {
        respond(request, source, 501, "Not Implemented");
    }
}

void SIPClient::answerBye(const SIPMessage& request, const IPv4Address& source, const std::string& callID)
{
    const bool known = matches(call_, callID) || matches(secondary_, callID) || matches(held_, callID) || matches(waiting_, callID)
                    || matches(closing_, callID) || matches(closingSecondary_, callID);
    if (!known) {
        respond(request, source, 481, "Call/Transaction Does Not Exist");
        return;
    }
    respond(request, source, 200, "OK");
    if (matches(call_, callID))
        endCall(std::nullopt, true);
    else if (matches(secondary_, callID))
        endSecondary(secondary_);
    else if (matches(held_, callID))
        endHeld(held_, true);
    else if (matches(waiting_, callID))
        endWaiting(waiting_, false);
}

void SIPClient::answerCancel(const SIPMessage& request, const IPv4Address& source, const std::string& callID)
{
    const bool known = matches(call_, callID) || matches(secondary_, callID) || matches(held_, callID) || matches(waiting_, callID)
                    || matches(closing_, callID) || matches(closingSecondary_, callID);
    if (!known) {
        respond(request, source, 481, "Call/Transaction Does Not Exist");
        return;
    }
    // A CANCEL of a call that is already answered changes nothing.
    respond(request, source, 200, "OK");
    if (matches(call_, callID) && call_->state == CallDialog::State::incomingRinging && call_->incomingInvite) {
        call_->refuseInvite(487, "Request Terminated");
        endCall(std::nullopt, true);
    } else if (matches(waiting_, callID) && waiting_->incomingInvite) {
        waiting_->refuseInvite(487, "Request Terminated");
        endWaiting(waiting_, false);
    }
}

void SIPClient::answerUpdate(const SIPMessage& request, const IPv4Address& source, const std::string& callID)
{
    if (matches(secondary_, callID)) {
        secondary_->handleRemoteOffer(request, source, true);
    } else if (matches(held_, callID)) {
        held_->handleRemoteOffer(request, source, true);
    } else if (matches(waiting_, callID)) {
        core_.send(core_.writer.response(request, 200, "OK", waiting_->localTag, {}, true), source);
    } else if (matches(call_, callID)) {
        if (call_->state == CallDialog::State::confirmed)
            call_->handleRemoteOffer(request, source, true);
        else
            core_.send(core_.writer.response(request, 200, "OK", call_->localTag, {}, true), source);
    } else {
        respond(request, source, 481, "Call/Transaction Does Not Exist");
    }
}

void SIPClient::handleResponse(const SIPMessage& response)
{
    if (response.malformation())
        return;
    if (core_.transactions().dispatch(response))
        return;
    handleStrayResponse(response);
}

// A response no transaction waited for: failures of INVITEs are acknowledged, and a copy of a
// 2xx to an INVITE gets its ACK from its dialog.
void SIPClient::handleStrayResponse(const SIPMessage& response)
{
    const std::string method = response.cseqMethod();
    const std::int64_t status = response.statusCode();
    if (method == "REGISTER") {
        registration_.lateAnswer(response);
        return;
    }
    if (method != "INVITE" || status < 200)
        return;
    if (status >= 300) {
        // The 487 after our CANCEL once its INVITE gave up, and every failure of a dialog
        // long ended, are still acknowledged.
        if (auto ack = SIPWriter::failureAck(response, std::nullopt, {}))
            core_.send(*ack);
        return;
    }
    const std::string callID = response.header("call-id").value_or("");
    if (matches(call_, callID)) {
        // A copy of the 2xx to our INVITE or re-INVITE: its ACK again.
        if (response.cseqNumber() == call_->inviteCSeq && call_->isOutgoing)
            handleInviteResponse(response, call_);
        else
            call_->sendAck(response.cseqNumber());
    } else if (matches(closing_, callID)) {
        lateInviteSuccess(response, closing_);
    }
}

} // namespace rz
