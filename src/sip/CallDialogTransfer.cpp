/*
 * Hands the call over to another number with a REFER and follows it to its outcome.
 * transferInProgress is set from startTransfer() until the first of three events: a final status
 * in a NOTIFY, a refusal of the REFER, or the time limit. Whichever comes first clears it, and the
 * others then do nothing.
 */
#include "sip/CallDialog.h"

#include "sip/CancelTimer.h"
#include "sip/SIPCore.h"
#include "sip/SIPText.h"
#include "sip/SIPTexts.h"

namespace rz {

namespace {

using namespace std::chrono_literals;

// Covers the whole transfer, from the REFER to the final NOTIFY, and not just the wait for a
// response.
constexpr SIPCore::Seconds transferLimit = 20s;

} // namespace

void CallDialog::startTransfer(const std::string& target)
{
    // Set before sendRefer(), whose transaction is wanted only while this is true.
    transferInProgress = true;
    referTarget_ = target;
    sendRefer();
    // A timer left from an earlier transfer would otherwise end this one too soon.
    cancelTimer(referTimer_);
    referTimer_ = core_.after(transferLimit, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (self && self->transferInProgress)
            self->transferFailed(SIPTexts::transferFailed(SIPTexts::transferRouterSilent));
    });
    core_.emit(SIPEvent::announcementPhase(std::string(SIPTexts::transferring)));
}

void CallDialog::sendRefer()
{
    const SIPWriter& writer = core_.writer;
    const std::string domain = writer.sipDomain();
    const std::string referTo = "Refer-To: <sip:" + referTarget_ + "@" + domain + ">";
    const std::string referredBy = "Referred-By: <sip:" + (writer.account ? writer.account->username : std::string()) + "@" + domain + ">";
    std::weak_ptr<CallDialog> weak = weak_from_this();
    // The router's 2xx only says it took the request; the outcome comes by NOTIFY.
    refer_ = startRequest("REFER", ResendPlan::refer(), {writer.contactHeader(), referTo, referredBy}, {SIPWriter::userAgentLine}, {},
                          {.onResponse =
                               [weak](const SIPMessage& response) {
                                   if (auto self = weak.lock())
                                       self->referAnswered(response);
                               },
                           .wanted =
                               [weak] {
                                   auto self = weak.lock();
                                   return self && self->transferInProgress && self->owner_.isCurrent(*self);
                               }});
}

// A 2xx changes nothing here: the transfer stays open until a NOTIFY or the timer ends it.
void CallDialog::referAnswered(const SIPMessage& response)
{
    const std::int64_t status = response.statusCode();
    // A challenge that is left (a second one, or one without credentials) is a refusal too.
    if (status >= 300 && transferInProgress && owner_.isCurrent(*this))
        transferFailed(SIPTexts::transferFailed(SIPTexts::transferRefused(status)));
}

// The common end for a refusal, a failed target and the time limit. The REFER is cancelled too, so
// it is not sent again after the failure is reported.
void CallDialog::transferFailed(const std::string& text)
{
    transferInProgress = false;
    cancelTimer(referTimer_);
    if (refer_)
        refer_->cancel();
    refer_.reset();
    core_.emit(SIPEvent::transferFailed(text));
}

// False means no transfer is running and the NOTIFY is not ours to handle. True means it was
// taken, even if its body could not be read; the timer then still limits the wait.
bool CallDialog::handleTransferNotify(const SIPMessage& notify)
{
    if (!transferInProgress)
        return false;
    // The body is a message fragment; its first line is the target's status line.
    std::string_view line;
    std::string_view body = notify.body();
    // Finds the first line that is not empty. CR and LF each end a piece, so a CRLF leaves an
    // empty piece that is skipped, as are leading blank lines.
    while (!body.empty()) {
        const std::size_t end = body.find_first_of("\r\n");
        const std::string_view piece = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (!piece.empty()) {
            line = piece;
            break;
        }
    }
    // "SIP/2.0 486 Busy Here" gives "486" as the second piece, which fails the transfer. A 180
    // matches neither range below, so the wait goes on.
    const auto pieces = SIPText::split(line, ' ');
    if (pieces.size() < 2 || !pieces[0].starts_with("SIP/2.0"))
        return true;
    const auto status = SIPText::parseInteger(pieces[1]);
    if (!status)
        return true;
    if (*status >= 200 && *status <= 299) {
        transferInProgress = false;
        // Stopped before the owner is told, so that no failure can follow a completed transfer.
        cancelTimer(referTimer_);
        owner_.transferCompleted(*this);
    } else if (*status >= 300) {
        transferFailed(SIPTexts::transferFailed(SIPTexts::transferTargetRefused(*status)));
    }
    return true;
}

} // namespace rz
