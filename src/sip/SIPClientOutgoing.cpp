/*
 * Places outgoing calls, follows them from dialling to the final answer, and ends the current call
 * when the user hangs up. The public entry points pass their work to perform, and it then acts on
 * call_, the dialog that counts as current. Answers to the INVITE return through callbacks that
 * compare their dialog with call_ and closing_: an answer for the current call drives its state
 * from inviting through early to confirmed, while a late success for a call already given up is
 * only accepted and ended. Failures before and after the INVITE reach the user as text with the
 * end of the call.
 */
#include "sip/SIPClient.h"

#include "media/base/SIPError.h"
#include "sip/DialString.h"
#include "sip/SIPTexts.h"

namespace rz {

void SIPClient::dial(std::string number)
{
    perform([number = std::move(number)](SIPClient& client) { client.startOutgoingCall(number); });
}

void SIPClient::hangUp()
{
    perform([](SIPClient& client) { client.hangUpCall(); });
}

void SIPClient::startOutgoingCall(const std::string& number)
{
    if (!core_.writer.account || !socket_) {
        core_.emit(SIPEvent::callEnded(std::string(SIPTexts::notConnected)));
        return;
    }
    // A second call is dropped without an event, since callEnded would seem to speak of the call
    // still running.
    if (call_)
        return;
    // The number goes into the request URI as it stands, so it has to pass this check before the
    // dialog is built.
    if (!DialString::isValid(number)) {
        core_.emit(SIPEvent::callEnded(SIPTexts::badNumber()));
        return;
    }
    std::shared_ptr<RTPStream> rtp;
    try {
        rtp = RTPStream::create(queues_, core_.randomSource());
    } catch (const SIPError& error) {
        core_.emit(SIPEvent::callEnded(error.message()));
        return;
    }
    auto dialog = std::make_shared<CallDialog>(core_, static_cast<CallDialog::Owner&>(*this), true, core_.randomID(16) + "@" + core_.writer.localIP, core_.randomID(10), rtp,
                                               CallDialog::State::inviting);
    dialog->number = number;
    dialog->requestURI = "sip:" + number + "@" + core_.writer.account->domain;
    dialog->localHeader = core_.writer.fromHeader(dialog->localTag);
    dialog->remoteHeader = "<" + dialog->requestURI + ">";
    dialog->inviteToHeader = dialog->remoteHeader;

    // The dialog must be current before the INVITE goes out: the callbacks below compare against
    // call_ and would otherwise ignore its answers.
    setCall(dialog);
    startStream(*rtp);
    // One INVITE, no resends: when not even a 100 comes back within 8 s, the router is gone.
    std::weak_ptr<CallDialog> weak = dialog;
    dialog->sendInvite({.onResponse =
                            [this, weak](const SIPMessage& response) {
                                auto dialog = weak.lock();
                                // After a hang-up the dialog may sit in closing_, where only a 2xx
                                // still matters; other answers to it are dropped here.
                                if (dialog && dialog == call_)
                                    handleInviteResponse(response, dialog);
                                else if (dialog && dialog == closing_ && response.statusCode() >= 200 && response.statusCode() <= 299)
                                    lateInviteSuccess(response, dialog);
                            },
                        .onGiveUp =
                            [this, weak] {
                                if (auto dialog = weak.lock(); dialog && dialog == call_)
                                    endCall(std::string(SIPTexts::routerSilent), true);
                            },
                        .wanted = [this, weak] { return weak.lock() == call_; }});
}

void SIPClient::handleInviteResponse(const SIPMessage& response, const DialogPtr& dialog)
{
    const std::int64_t status = response.statusCode();
    if (status == 100)
        return;
    if (status >= 101 && status <= 199) {
        dialog->adoptDialogState(response);
        // Only the first provisional answer reports ringing: a 183 after a 180 finds the state
        // already early.
        if (dialog->state == CallDialog::State::inviting) {
            dialog->state = CallDialog::State::early;
            core_.emit(SIPEvent::remoteRinging());
        }
        // Early media: the network's ringback or announcement plays, and the microphone goes
        // out when the direction lets it. Whether the peer holds is left to its final answer.
        if (auto sdp = SDPInfo::parse(response.body()); sdp && dialog->updateMedia(*sdp)) {
            dialog->mediaDirection = CallDialog::negotiatedDirection(sdp->direction, dialog->localDirection);
            dialog->applyMediaDirection();
            startAudio(*dialog);
        }
        return;
    }
    if (status >= 200 && status <= 299) {
        dialog->adoptDialogState(response);
        dialog->adoptContact(response);
        // The ACK comes before the check for confirmed, so a repeated 200 OK is acknowledged again
        // while the steps below run once.
        dialog->sendAck(dialog->inviteCSeq);
        if (dialog->state == CallDialog::State::confirmed)
            return;
        dialog->state = CallDialog::State::confirmed;
        // The SDP is taken before startAudio, which does nothing without remote media. If early
        // media already started the audio, startAudio returns at once.
        dialog->takeRemoteSDP(response.body());
        dialog->applyMediaDirection();
        startAudio(*dialog);
        core_.emit(SIPEvent::callConnected());
        dialog->runPendingHold();
        return;
    }
    // The transaction has acknowledged the failure and answered what challenges it could.
    if (status == 401 || status == 407)
        endCall(std::string(SIPTexts::callAuthRefused), true);
    else
        endCall(SIPTexts::callFailed(status, response.reasonPhrase()), true);
}

void SIPClient::lateInviteSuccess(const SIPMessage& response, const DialogPtr& dialog)
{
    // The peer accepted after we cancelled or gave up: the call is taken and ended, once.
    dialog->adoptDialogState(response);
    dialog->adoptContact(response);
    dialog->sendAck(response.cseqNumber());
    if (dialog->state == CallDialog::State::confirmed)
        return;
    // The state doubles as a marker that the BYE was sent: another copy of the 200 OK gets its ACK
    // but no second BYE.
    dialog->state = CallDialog::State::confirmed;
    dialog->sendBye();
}

void SIPClient::hangUpCall()
{
    // This copy keeps the dialog alive until the function returns, even if endCall lets go of
    // call_.
    DialogPtr dialog = call_;
    if (!dialog)
        return;
    switch (dialog->state) {
    case CallDialog::State::inviting:
    case CallDialog::State::early:
        // The peer may answer 200 OK before the CANCEL reaches it; lateInviteSuccess then ends
        // that call.
        dialog->sendCancel();
        endCall(std::nullopt, false);
        return;
    case CallDialog::State::incomingRinging:
        // No endCall here, because rejectIncomingCall sends the refusal and ends the call itself.
        rejectIncomingCall();
        return;
    case CallDialog::State::confirmed:
        dialog->sendBye();
        endCall(std::nullopt, false);
        return;
    }
}

} // namespace rz
