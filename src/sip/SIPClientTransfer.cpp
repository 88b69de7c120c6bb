#include "sip/SIPClient.h"

#include "sip/DialString.h"
#include "sip/SIPText.h"

namespace rz {

namespace {

constexpr SIPClient::Seconds transferLimit{20};
// The router's name in its own network, the same default as the account's registrar.
const char* const routerHostName = "fritz.box";

const char* const transferringText = "Wird vermittelt …";
const char* const goesOnText = " Das Gespräch läuft bei dir weiter.";
const char* const noOutcomeText = "Die FRITZ!Box hat auf das Vermitteln nicht geantwortet.";
const std::string badTransferTargetText = "An diese Nummer kann nicht vermittelt werden. " + std::string(DialString::allowedText);
const std::string badForwardTargetText = "An diese Nummer kann nicht weitergeleitet werden. " + std::string(DialString::allowedText);

} // namespace

void SIPClient::forwardRinging(std::string number)
{
    perform([number = std::move(number)](SIPClient& client) { client.redirectIncomingCall(number); });
}

void SIPClient::forwardWaiting(std::string number)
{
    perform([number = std::move(number)](SIPClient& client) { client.redirectWaitingCall(number); });
}

void SIPClient::transferCall(std::string number)
{
    perform([number = std::move(number)](SIPClient& client) { client.startBlindTransfer(number); });
}

std::string SIPClient::sipDomain() const
{
    return config_ && !config_->domain.empty() ? config_->domain : std::string(routerHostName);
}

std::string SIPClient::redirectContact(const std::string& number) const
{
    return "Contact: <sip:" + number + "@" + sipDomain() + ">";
}

bool SIPClient::redirectRinging(const DialogPtr& dialog, const std::string& number)
{
    if (number.empty() || !dialog || dialog->state != CallDialog::State::incomingRinging || !dialog->incomingInvite)
        return false;
    if (!DialString::isValid(number)) {
        // The number would go into a header as it is; the call rings on.
        emit(SIPEvent::message(badForwardTargetText));
        return false;
    }
    refuseInvite(*dialog, 302, "Moved Temporarily", {redirectContact(number)});
    return true;
}

void SIPClient::redirectIncomingCall(const std::string& number)
{
    if (redirectRinging(call_, number))
        endCall(std::nullopt, false);
}

void SIPClient::redirectWaitingCall(const std::string& number)
{
    const DialogPtr dialog = waiting_;
    if (redirectRinging(dialog, number))
        endWaiting(dialog, false);
}

void SIPClient::startBlindTransfer(const std::string& number)
{
    const DialogPtr dialog = call_;
    if (number.empty() || !dialog || dialog->state != CallDialog::State::confirmed || dialog->announcement || dialog->transferInProgress)
        return;
    if (!DialString::isValid(number)) {
        // The number would go into the Refer-To header as it is.
        emit(SIPEvent::transferFailed(badTransferTargetText + goesOnText));
        return;
    }
    dialog->transferInProgress = true;
    dialog->referAuthTried = false;
    dialog->referTarget = number;
    sendRefer(*dialog, std::nullopt);
    cancelTimer(dialog->referTimer);
    dialog->referTimer = after(transferLimit, [weak = std::weak_ptr<CallDialog>(dialog)](SIPClient& client) {
        auto dialog = weak.lock();
        if (dialog && dialog->transferInProgress)
            client.transferFailed(*dialog, noOutcomeText);
    });
    emit(SIPEvent::announcementPhase(transferringText));
}

void SIPClient::sendRefer(CallDialog& dialog, const std::optional<std::string>& authorization)
{
    ++dialog.cseq;
    const std::string domain = sipDomain();
    const std::string referTo = "Refer-To: <sip:" + dialog.referTarget + "@" + domain + ">";
    const std::string referredBy = "Referred-By: <sip:" + (config_ ? config_->username : std::string()) + "@" + domain + ">";
    std::vector<std::string> lines = dialogRequestLines(dialog, newBranch(), dialog.cseq, "REFER", {contactHeader(), referTo, referredBy});
    lines.push_back(userAgentLine);
    if (authorization)
        lines.push_back(*authorization);
    send(build("REFER " + dialog.requestURI + " SIP/2.0", lines, {}));
}

void SIPClient::handleReferResponse(const SIPMessage& response, DialogPtr dialog)
{
    const std::int64_t status = response.statusCode();
    if (status < 200)
        return;
    if ((status == 401 || status == 407) && !dialog->referAuthTried) {
        dialog->referAuthTried = true;
        if (auto line = authorization(response, "REFER", dialog->requestURI)) {
            sendRefer(*dialog, line);
            return;
        }
    }
    if (status >= 300)
        transferFailed(*dialog, "Die FRITZ!Box hat das Vermitteln abgelehnt (" + std::to_string(status) + ").");
    // A 2xx only says the router took the request; the outcome comes by NOTIFY.
}

void SIPClient::transferFailed(CallDialog& dialog, const std::string& text)
{
    dialog.transferInProgress = false;
    cancelTimer(dialog.referTimer);
    emit(SIPEvent::transferFailed(text + goesOnText));
}

bool SIPClient::handleTransferNotify(const SIPMessage& notify)
{
    const DialogPtr dialog = call_;
    if (!dialog || notify.header("call-id").value_or("") != dialog->callID || !dialog->transferInProgress)
        return false;
    // The body is a message fragment; its first line is the target's status line.
    std::string_view line;
    std::string_view body = notify.body();
    while (!body.empty()) {
        const std::size_t end = body.find_first_of("\r\n");
        const std::string_view piece = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (!piece.empty()) {
            line = piece;
            break;
        }
    }
    const auto pieces = SIPText::split(line, ' ');
    if (pieces.size() < 2 || !pieces[0].starts_with("SIP/2.0"))
        return true;
    const auto status = SIPText::parseInteger(pieces[1]);
    if (!status)
        return true;
    if (*status >= 200 && *status <= 299) {
        dialog->transferInProgress = false;
        cancelTimer(dialog->referTimer);
        sendBye(*dialog);
        endCall(std::nullopt, true);
    } else if (*status >= 300) {
        transferFailed(*dialog, "Die Zielnummer hat nicht angenommen (" + std::to_string(*status) + ").");
    }
    return true;
}

} // namespace rz
