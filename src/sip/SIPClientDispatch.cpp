/*
 * Sorts incoming SIP messages to the dialog they belong to and answers those that belong to none.
 * Requests pass `handleRequest`, which refuses unreadable ones and picks the handler by method;
 * BYE, CANCEL and UPDATE then look through the current, secondary, held and waiting calls. BYE and
 * CANCEL also look at the two closing slots, so that late copies are still recognised. Responses
 * go to the waiting transactions first, and what none of them claims is treated as a stray. The
 * closing slots are filled when a call is torn down, which is why answers are sent before the
 * teardown.
 */
#include "sip/SIPClient.h"

#include "sip/RequestRefusal.h"
#include "sip/SIPText.h"

namespace rz {

void SIPClient::respond(const SIPMessage& request, const IPv4Address& source, int code, std::string_view reason,
                        const std::optional<std::string>& toTag, const std::vector<std::string>& extra)
{
    // Sends neither body nor Contact; handlers that need one build their response themselves.
    core_.respond(request, code, core_.writer.response(request, code, reason, toTag, {}, false, extra), source);
}

void SIPClient::handleRequest(const SIPMessage& request, const IPv4Address& source)
{
    const std::string method = request.method();
    // Comes before the refusal check because SIP never answers an ACK, not even a faulty one.
    if (method == "ACK") {
        handleAck(request);
        return;
    }
    if (auto refusal = RequestRefusal::of(request)) {
        // A request we cannot read is answered as such, never guessed at.
        respond(request, source, refusal->code, refusal->reason, std::nullopt, refusal->extraHeaders);
        return;
    }
    if (method == "INVITE")
        handleIncomingInvite(request, source);
    else if (method == "BYE")
        answerBye(request, source);
    else if (method == "CANCEL")
        answerCancel(request, source);
    else if (method == "UPDATE")
        answerUpdate(request, source);
    else if (method == "OPTIONS" || method == "NOTIFY" || method == "INFO") {
        // Confirmed whatever it refers to; only a NOTIFY that matches the current call by Call-ID
        // and both tags has a further effect.
        respond(request, source, 200, "OK");
        // A NOTIFY may report on a transfer of the current call.
        if (method == "NOTIFY" && inDialog(call_, request))
            call_->handleTransferNotify(request);
    } else {
        respond(request, source, 501, "Not Implemented");
    }
}

void SIPClient::answerBye(const SIPMessage& request, const IPv4Address& source)
{
    // The closing slots count as known: if our 200 was lost, the peer repeats its BYE after the
    // call is gone here, and a 481 would be misleading.
    const bool known = inDialog(call_, request) || inDialog(secondary_, request) || inDialog(held_, request)
                    || inDialog(waiting_, request) || inDialog(closing_, request) || inDialog(closingSecondary_, request);
    if (!known) {
        respond(request, source, 481, "Call/Transaction Does Not Exist");
        return;
    }
    respond(request, source, 200, "OK");
    // A dialog found only in a closing slot matches none of these branches, so the repeated BYE
    // ends nothing a second time.
    if (inDialog(call_, request))
        endCall(std::nullopt, true);
    else if (inDialog(secondary_, request))
        endSecondary(secondary_);
    else if (inDialog(held_, request))
        endHeld(held_, true);
    else if (inDialog(waiting_, request))
        endWaiting(waiting_, false);
}

void SIPClient::answerCancel(const SIPMessage& request, const IPv4Address& source)
{
    // The match is by Call-ID, topmost Via branch and CSeq number of the INVITE, not by tags: a
    // CANCEL carries no To tag from us.
    const bool known = cancels(call_, request) || cancels(secondary_, request) || cancels(held_, request)
                    || cancels(waiting_, request) || cancels(closing_, request) || cancels(closingSecondary_, request);
    if (!known) {
        respond(request, source, 481, "Call/Transaction Does Not Exist");
        return;
    }
    // A CANCEL of a call that is already answered changes nothing.
    respond(request, source, 200, "OK");
    // Two answers are due: the 200 above for the CANCEL and this 487 for the INVITE. The 487 goes
    // first because `endCall` sends nothing and clears `call_`.
    if (cancels(call_, request) && call_->state == CallDialog::State::incomingRinging) {
        call_->refuseInvite(487, "Request Terminated");
        endCall(std::nullopt, true);
    } else if (cancels(waiting_, request)) {
        waiting_->refuseInvite(487, "Request Terminated");
        endWaiting(waiting_, false);
    }
}

void SIPClient::answerUpdate(const SIPMessage& request, const IPv4Address& source)
{
    if (inDialog(secondary_, request)) {
        secondary_->handleRemoteOffer(request, source, true);
    } else if (inDialog(held_, request)) {
        held_->handleRemoteOffer(request, source, true);
    } else if (inDialog(waiting_, request)) {
        // A call not yet answered gets a plain 200 with Contact and no session description; the
        // offer handling is for running calls.
        core_.send(core_.writer.response(request, 200, "OK", waiting_->localTag, {}, true), source);
    } else if (inDialog(call_, request)) {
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
    // A transaction still waiting takes its response here; the code below sees only what is left
    // over.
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
    // Provisional answers and leftovers of other methods need no ACK, so they can be dropped.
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
    // The CSeq tells the two cases apart. If our INVITE had 1 and a re-INVITE 3, a stray 200 with
    // 1 goes to the INVITE handling, while one with 3 just gets an ACK numbered 3.
    if (matches(call_, callID)) {
        // A copy of the 2xx to our INVITE or re-INVITE: its ACK again.
        if (response.cseqNumber() == call_->inviteCSeq && call_->isOutgoing)
            handleInviteResponse(response, call_);
        else
            call_->sendAck(response.cseqNumber());
    } else if (matches(closing_, callID)) {
        // The peer accepted a call that has already ended on our side.
        lateInviteSuccess(response, closing_);
    }
}

} // namespace rz
