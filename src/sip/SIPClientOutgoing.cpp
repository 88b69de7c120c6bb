#include "sip/SIPClient.h"

#include "media/base/SIPError.h"
#include "sip/DialString.h"

namespace rz {

namespace {

constexpr SIPClient::Seconds inviteSilenceLimit{8};

const char* const notConnectedText = "Nicht mit der FRITZ!Box verbunden.";
const char* const noAnswerText = "Die FRITZ!Box antwortet nicht.";
const char* const authRefusedText = "Anruf wurde von der FRITZ!Box abgelehnt (Anmeldung).";
const std::string badNumberText = "Diese Nummer kann nicht gewählt werden. " + std::string(DialString::allowedText);

} // namespace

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
    if (!config_ || !socket_) {
        emit(SIPEvent::callEnded(notConnectedText));
        return;
    }
    if (call_)
        return;
    if (!DialString::isValid(number)) {
        emit(SIPEvent::callEnded(badNumberText));
        return;
    }
    std::shared_ptr<RTPStream> rtp;
    try {
        rtp = RTPStream::create(queues_, random_);
    } catch (const SIPError& error) {
        emit(SIPEvent::callEnded(error.message()));
        return;
    }
    auto dialog = std::make_shared<CallDialog>(true, randomID(16) + "@" + localIP_, randomID(10), rtp,
                                               static_cast<std::int64_t>(random_->uniform(100000, 999999999)),
                                               CallDialog::State::inviting);
    dialog->number = number;
    dialog->requestURI = "sip:" + number + "@" + config_->domain;
    dialog->localHeader = fromHeader(dialog->localTag);
    dialog->remoteHeader = "<" + dialog->requestURI + ">";
    dialog->inviteToHeader = dialog->remoteHeader;

    setCall(dialog);
    rtp->start();
    sendInvite(*dialog, std::nullopt);

    // One INVITE, no retransmission: when not even a 100 comes back, the router is gone.
    dialog->timer = after(inviteSilenceLimit, [weak = std::weak_ptr<CallDialog>(dialog)](SIPClient& client) {
        auto dialog = weak.lock();
        if (dialog && dialog == client.call_ && !dialog->gotResponse)
            client.endCall(noAnswerText, true);
    });
}

void SIPClient::sendInvite(CallDialog& dialog, const std::optional<std::string>& authorization)
{
    ++dialog.cseq;
    dialog.inviteCSeq = dialog.cseq;
    dialog.inviteBranch = newBranch();
    const std::string body = makeSDP(dialog, true, dialog.localDirection);
    std::vector<std::string> lines = {
        via(dialog.inviteBranch),
        maxForwardsLine,
        "From: " + dialog.localHeader,
        "To: " + dialog.inviteToHeader,
        "Call-ID: " + dialog.callID,
        "CSeq: " + std::to_string(dialog.inviteCSeq) + " INVITE",
        contactHeader(),
        allowLine,
        userAgentLine,
        "Content-Type: application/sdp",
    };
    if (authorization)
        lines.push_back(*authorization);
    send(build("INVITE " + dialog.requestURI + " SIP/2.0", lines, body));
}

void SIPClient::handleInviteResponse(const SIPMessage& response, DialogPtr dialog)
{
    const std::int64_t status = response.statusCode();
    const std::int64_t number = response.cseqNumber();
    if (dialog->reinviteCSeq > 0 && number == dialog->reinviteCSeq) {
        handleReinviteResponse(response, dialog);
        return;
    }
    if (!dialog->isOutgoing)
        return;
    if (number != dialog->inviteCSeq) {
        // An answer to an earlier INVITE that credentials have replaced.
        if (status >= 300)
            sendFailureAck(response, dialog->requestURI, {});
        return;
    }
    dialog->gotResponse = true;

    if (status == 100)
        return;
    if (status >= 101 && status <= 199) {
        adoptDialogState(response, *dialog);
        if (dialog->state == CallDialog::State::inviting) {
            dialog->state = CallDialog::State::early;
            emit(SIPEvent::remoteRinging());
        }
        // Early media: the network's ringback or announcement plays, and the microphone goes
        // out when the direction lets it. Whether the peer holds is left to its final answer.
        if (auto sdp = SDPInfo::parse(response.body()); sdp && updateMedia(*sdp, *dialog)) {
            dialog->mediaDirection = negotiatedDirection(sdp->direction, dialog->localDirection);
            applyMediaDirection(*dialog);
            startAudio(*dialog);
        }
        return;
    }
    if (status >= 200 && status <= 299) {
        adoptDialogState(response, *dialog);
        adoptContact(response, *dialog);
        sendAck(*dialog, dialog->inviteCSeq);
        if (dialog->state == CallDialog::State::confirmed)
            return;
        dialog->state = CallDialog::State::confirmed;
        cancelTimer(dialog->timer);
        takeRemoteSDP(response.body(), *dialog);
        applyMediaDirection(*dialog);
        startAudio(*dialog);
        emit(SIPEvent::callConnected());
        runPendingHold(dialog);
        return;
    }
    if (status == 401 || status == 407) {
        sendFailureAck(response, dialog->requestURI, {});
        if (dialog->authAttempts <= 1) {
            if (auto line = authorization(response, "INVITE", dialog->requestURI)) {
                ++dialog->authAttempts;
                sendInvite(*dialog, line);
                return;
            }
        }
        endCall(authRefusedText, true);
        return;
    }
    sendFailureAck(response, dialog->requestURI, {});
    endCall(reasonText(status, response.reasonPhrase()), true);
}

void SIPClient::adoptDialogState(const SIPMessage& response, CallDialog& dialog)
{
    const std::string to = response.header("to").value_or("");
    if (!SIPMessage::parameter("tag", to))
        return;
    dialog.remoteHeader = to;
    auto routes = response.recordRoutes();
    if (!routes.empty())
        dialog.routeSet.assign(routes.rbegin(), routes.rend());
}

void SIPClient::adoptContact(const SIPMessage& message, CallDialog& dialog)
{
    if (auto contact = message.header("contact")) {
        if (auto uri = SIPMessage::uri(*contact))
            dialog.requestURI = *uri;
    }
}

void SIPClient::sendAck(CallDialog& dialog, std::int64_t cseq)
{
    std::vector<std::string> lines = dialogRequestLines(dialog, newBranch(), cseq, "ACK");
    lines.push_back(userAgentLine);
    dialog.lastAck = build("ACK " + dialog.requestURI + " SIP/2.0", lines, {});
    send(*dialog.lastAck);
}

void SIPClient::sendFailureAck(const SIPMessage& response, const std::optional<std::string>& requestURI,
                               const std::vector<std::string>& routes)
{
    const auto to = response.header("to");
    const auto from = response.header("from");
    const auto via = response.header("via");
    if (!to || !from || !via)
        return;
    const std::optional<std::string> uri = requestURI ? requestURI : SIPMessage::uri(*to);
    if (!uri)
        return;
    // The INVITE's own Via entry, as the answer echoes it first.
    const auto vias = SIPMessage::splitHeaderList(*via);
    std::vector<std::string> lines = {
        "Via: " + (vias.empty() ? *via : vias.front()),
        maxForwardsLine,
        "From: " + *from,
        "To: " + *to,
        "Call-ID: " + response.header("call-id").value_or(""),
        "CSeq: " + std::to_string(response.cseqNumber()) + " ACK",
    };
    for (std::string& line : routeHeaders(routes))
        lines.push_back(std::move(line));
    lines.push_back(userAgentLine);
    send(build("ACK " + *uri + " SIP/2.0", lines, {}));
}

void SIPClient::sendCancel(const CallDialog& dialog)
{
    const std::vector<std::string> lines = {
        via(dialog.inviteBranch),
        maxForwardsLine,
        "From: " + dialog.localHeader,
        "To: " + dialog.inviteToHeader,
        "Call-ID: " + dialog.callID,
        "CSeq: " + std::to_string(dialog.inviteCSeq) + " CANCEL",
        userAgentLine,
    };
    send(build("CANCEL " + dialog.requestURI + " SIP/2.0", lines, {}));
}

void SIPClient::sendBye(CallDialog& dialog, const std::optional<std::string>& authorization)
{
    ++dialog.cseq;
    std::vector<std::string> lines = dialogRequestLines(dialog, newBranch(), dialog.cseq, "BYE");
    lines.push_back(userAgentLine);
    if (authorization)
        lines.push_back(*authorization);
    send(build("BYE " + dialog.requestURI + " SIP/2.0", lines, {}));
}

void SIPClient::hangUpCall()
{
    DialogPtr dialog = call_;
    if (!dialog)
        return;
    switch (dialog->state) {
    case CallDialog::State::inviting:
    case CallDialog::State::early:
        sendCancel(*dialog);
        endCall(std::nullopt, false);
        return;
    case CallDialog::State::incomingRinging:
        rejectIncomingCall();
        return;
    case CallDialog::State::confirmed:
        sendBye(*dialog);
        endCall(std::nullopt, false);
        return;
    }
}

} // namespace rz
