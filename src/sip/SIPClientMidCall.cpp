#include "sip/SIPClient.h"

namespace rz {

// Hold, offers inside a running call, announcements, call waiting and transfer meet the call
// dialogs here. Until each of them exists, its hook answers as a telephone without that
// feature: the peer hears a clear refusal and the call goes on unchanged.

void SIPClient::handleRemoteOffer(const SIPMessage& request, const IPv4Address& source, DialogPtr dialog, bool /*isUpdate*/)
{
    send(buildResponse(request, 488, "Not Acceptable Here", dialog->localTag), source);
}

void SIPClient::handleReinviteResponse(const SIPMessage& response, DialogPtr dialog)
{
    // No re-INVITE is sent yet; a stray failure answer is still acknowledged.
    if (response.statusCode() >= 300)
        sendFailureAck(response, dialog->requestURI, dialog->routeSet);
}

void SIPClient::requestHold(bool /*on*/)
{
}

void SIPClient::handleReferResponse(const SIPMessage& /*response*/, DialogPtr /*dialog*/)
{
}

bool SIPClient::handleTransferNotify(const SIPMessage& /*notify*/)
{
    return false;
}

void SIPClient::startWaitingCall(const SIPMessage& invite, const IPv4Address& source, int /*seconds*/)
{
    send(buildResponse(invite, 486, "Busy Here", randomID(10)), source);
}

bool SIPClient::hasBusyPlan() const
{
    return false;
}

void SIPClient::startBusyAnnouncement(const SIPMessage& invite, const IPv4Address& source)
{
    send(buildResponse(invite, 486, "Busy Here", randomID(10)), source);
}

void SIPClient::deliverRecording(CallDialog& /*dialog*/, bool /*whileBusy*/)
{
}

void SIPClient::stopAnnouncement(CallDialog& /*dialog*/)
{
}

void SIPClient::rejectWaitingDialog(DialogPtr dialog, bool /*useAnnouncement*/)
{
    if (dialog != waiting_ || dialog->state != CallDialog::State::incomingRinging || !dialog->incomingInvite)
        return;
    refuseInvite(*dialog, 486, "Busy Here");
    endWaiting(dialog, false);
}

void SIPClient::resumeHeldAfterActiveEnded(DialogPtr dialog)
{
    // Without local hold there is nothing to take back: the held call ends.
    if (dialog->state == CallDialog::State::confirmed)
        sendBye(*dialog);
    endHeld(dialog, true);
}

} // namespace rz
