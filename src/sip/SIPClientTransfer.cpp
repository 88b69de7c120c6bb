#include "sip/SIPClient.h"

#include "sip/DialString.h"
#include "sip/SIPTexts.h"

namespace rz {

void SIPClient::forwardRinging(std::string number)
{
    perform([number = std::move(number)](SIPClient& client) {
        if (client.redirectRinging(client.call_, number))
            client.endCall(std::nullopt, false);
    });
}

void SIPClient::forwardWaiting(std::string number)
{
    perform([number = std::move(number)](SIPClient& client) {
        const DialogPtr dialog = client.waiting_;
        if (client.redirectRinging(dialog, number))
            client.endWaiting(dialog, false);
    });
}

void SIPClient::transferCall(std::string number)
{
    perform([number = std::move(number)](SIPClient& client) { client.startBlindTransfer(number); });
}

// Sends the 302 for a ringing `dialog`; false when there is none or the number is refused.
bool SIPClient::redirectRinging(const DialogPtr& dialog, const std::string& number)
{
    if (number.empty() || !dialog || dialog->state != CallDialog::State::incomingRinging || !dialog->incomingInvite)
        return false;
    if (!DialString::isValid(number)) {
        // The number would go into a header as it is; the call rings on.
        core_.emit(SIPEvent::message(SIPTexts::badForwardTarget()));
        return false;
    }
    dialog->refuseInvite(302, "Moved Temporarily", {"Contact: <sip:" + number + "@" + core_.writer.sipDomain() + ">"});
    return true;
}

void SIPClient::startBlindTransfer(const std::string& number)
{
    const DialogPtr dialog = call_;
    if (number.empty() || !dialog || dialog->state != CallDialog::State::confirmed || dialog->announcement || dialog->transferInProgress)
        return;
    if (!DialString::isValid(number)) {
        // The number would go into the Refer-To header as it is.
        core_.emit(SIPEvent::transferFailed(SIPTexts::badTransferTarget()));
        return;
    }
    dialog->startTransfer(number);
}

void SIPClient::transferCompleted(CallDialog& dialog)
{
    if (!isCurrent(dialog))
        return;
    dialog.sendBye();
    endCall(std::nullopt, true);
}

} // namespace rz
