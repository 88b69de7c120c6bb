/*
 * Writes the dialog's INVITE, ACK, CANCEL and BYE, and learns from received messages where later
 * requests go. Each INVITE attempt records its CSeq number and branch while its text is written,
 * and sendCancel() reuses both, so it has to run after sendInvite(). adoptDialogState() and
 * adoptContact() update the remote header, route set and request URI used by requests inside the
 * dialog.
 */
#include "sip/CallDialog.h"

#include "sip/SIPCore.h"

namespace rz {

namespace {

using namespace std::chrono_literals;

// A cancelled INVITE whose 487 never comes is given up after this (RFC 3261 9.1, 64 T1).
constexpr SIPCore::Seconds cancelledInviteLimit = 32s;

} // namespace

// The text comes from a callback, not a fixed string, because an attempt with credentials needs
// its own CSeq number and branch.
void CallDialog::sendInvite(ClientTransaction::Handlers handlers)
{
    ClientTransaction::Request request{
        .method = "INVITE",
        .callID = callID,
        .uri = requestURI,
        .text = [weak = weak_from_this()](std::int64_t number, const std::string& branch, const std::string& credentials) -> std::string {
            auto self = weak.lock();
            if (!self)
                return {};
            // Each attempt overwrites these. If number 5 is challenged and 6 carries the
            // credentials, a CANCEL names 6.
            self->inviteCSeq = number;
            self->inviteBranch_ = branch;
            const SIPWriter& writer = self->core_.writer;
            std::vector<std::string> lines = {
                writer.via(branch),
                SIPWriter::maxForwardsLine,
                "From: " + self->localHeader,
                "To: " + self->inviteToHeader,
                "Call-ID: " + self->callID,
                "CSeq: " + std::to_string(number) + " INVITE",
                writer.contactHeader(),
                SIPWriter::allowLine,
                SIPWriter::userAgentLine,
                "Content-Type: application/sdp",
            };
            // No Route lines: the initial INVITE has no route set.
            if (!credentials.empty())
                lines.push_back(credentials);
            return SIPWriter::build("INVITE " + self->requestURI + " SIP/2.0", lines, self->makeSDP(true, self->localDirection));
        },
        .nextCSeq = cseqCounter(),
    };
    invite_ = core_.transactions().start(std::move(request), ResendPlan::invite(), std::move(handlers));
}

// The number is that of the INVITE being confirmed, so the caller passes it in and no new one is
// drawn.
void CallDialog::sendAck(std::int64_t number)
{
    // Not a transaction of its own: every 2xx, copies included, gets a new one.
    std::vector<std::string> lines = headLines(core_.writer, head(), core_.newBranch(), number, "ACK", {});
    lines.push_back(SIPWriter::userAgentLine);
    core_.send(SIPWriter::build("ACK " + requestURI + " SIP/2.0", lines, {}));
}

void CallDialog::sendCancel()
{
    // A CANCEL has to repeat the INVITE's request URI, Call-ID, From, To and CSeq number. The To
    // is therefore the one the INVITE was sent with, not a later one with the peer's tag. The
    // values are copied, so the text does not need the dialog to live on.
    ClientTransaction::Request request{
        .method = "CANCEL",
        .callID = callID,
        .uri = requestURI,
        .text =
            [core = &core_, head = head(), to = inviteToHeader, number = inviteCSeq](std::int64_t, const std::string& branch, const std::string&) {
                const std::vector<std::string> lines = {
                    core->writer.via(branch),
                    SIPWriter::maxForwardsLine,
                    "From: " + head.localHeader,
                    "To: " + to,
                    "Call-ID: " + head.callID,
                    "CSeq: " + std::to_string(number) + " CANCEL",
                    SIPWriter::userAgentLine,
                };
                return SIPWriter::build("CANCEL " + head.requestURI + " SIP/2.0", lines, {});
            },
        .nextCSeq = [number = inviteCSeq] { return number; },
        // The INVITE's own branch: that is how the router knows which INVITE ends.
        .branch = inviteBranch_,
    };
    core_.transactions().start(std::move(request), ResendPlan::cancel(), {});
    // The INVITE waits for its 487 (or a late 2xx) only so long.
    core_.after(cancelledInviteLimit, [invite = invite_] {
        // Only a weak reference is held, so an INVITE that has ended and been released by then is
        // left alone.
        if (auto transaction = invite.lock())
            transaction->cancel();
    });
}

void CallDialog::sendBye()
{
    startRequest("BYE", ResendPlan::bye(), {}, {SIPWriter::userAgentLine}, {}, {});
}

// Takes over the peer's identity and the route from a response to our INVITE. Without a To tag the
// response names no dialog, and nothing changes.
void CallDialog::adoptDialogState(const SIPMessage& response)
{
    const std::string to = response.header("to").value_or("");
    if (!SIPMessage::parameter("tag", to))
        return;
    remoteHeader = to;
    // The calling side needs the reverse order: Record-Route entries B, A become the route A, B,
    // with the proxy nearest to us first.
    auto routes = response.recordRoutes();
    if (!routes.empty())
        routeSet.assign(routes.rbegin(), routes.rend());
}

// A missing or unreadable Contact leaves the present target in place.
void CallDialog::adoptContact(const SIPMessage& message)
{
    if (auto contact = message.header("contact")) {
        if (auto uri = SIPMessage::uri(*contact))
            requestURI = *uri;
    }
}

} // namespace rz
