/*
 * Takes the called side of an INVITE from its arrival to the caller's ACK, and matches the ACKs of
 * later re-INVITEs too. The dialog keeps the INVITE and its source address, because sendAnswer()
 * and refuseInvite() build their responses from them. Two flags link sendAnswer() to
 * acknowledge(): awaitingAck keeps the 200 OK going out, and expectingAnswerInAck says that the
 * ACK's body is the SDP answer.
 */
#include "sip/CallDialog.h"

#include "sip/CallerIdentity.h"
#include "sip/SIPCore.h"
#include "sip/SIPText.h"
#include "sip/ServerTransaction.h"

namespace rz {

std::shared_ptr<CallDialog> CallDialog::incoming(SIPCore& core, Owner& owner, const std::shared_ptr<QueueFactory>& queues, const SIPMessage& invite,
                                                 const IPv4Address& source)
{
    auto rtp = RTPStream::create(queues, core.randomSource());
    auto dialog = std::make_shared<CallDialog>(core, owner, false, invite.header("call-id").value_or(""), core.randomID(10), rtp,
                                               State::incomingRinging);
    const std::string from = invite.header("from").value_or("");
    dialog->remoteHeader = from;
    dialog->localHeader = invite.header("to").value_or("") + ";tag=" + dialog->localTag;
    std::optional<std::string> uri;
    if (auto contact = invite.header("contact"))
        uri = SIPMessage::uri(*contact);
    // Later requests go to the caller's Contact; the From address stands in when no URI can be
    // read from it.
    dialog->requestURI = uri ? *uri : SIPMessage::uri(from).value_or("");
    const CallerIdentity caller = CallerIdentity::of(from);
    dialog->number = caller.number;
    dialog->displayName = caller.name;
    dialog->incomingInvite = invite;
    dialog->incomingSource = source;
    // The called side keeps the Record-Route order as received; adoptDialogState() reverses it for
    // the calling side.
    dialog->routeSet = invite.recordRoutes();
    dialog->lastRemoteReinviteCSeq = invite.cseqNumber();
    dialog->cseq = core.random().uniform(1, 10000);

    if (SIPText::trimChars(invite.body(), " \t\r\n").empty()) {
        // No offer (a delayed offer): ours goes into the 200 OK, the answer comes with the ACK.
        dialog->expectingAnswerInAck = true;
        return dialog;
    }
    if (dialog->takeRemoteSDP(invite.body()))
        return dialog;
    // The 488 goes out here, so a caller that gets null has no response left to send.
    dialog->refuseInvite(488, "Not Acceptable Here");
    rtp->stop();
    return nullptr;
}

void CallDialog::sendAnswer()
{
    if (!incomingInvite)
        return;
    // An INVITE without an offer gets ours; its answer comes with the ACK.
    const std::string body = expectingAnswerInAck ? makeSDP(true, localDirection) : makeSDP(false, mediaDirection);
    awaitingAck = true;
    state = State::confirmed;
    // The state has to be confirmed by now: applyMediaDirection() sends no audio while the call
    // still rings.
    applyMediaDirection();
    if (answer_)
        answer_->cancel();
    // UDP may lose the answer: it goes out again until the ACK shows it arrived.
    answer_ = core_.answerUntilAck(core_.writer.response(*incomingInvite, 200, "OK", localTag, body, true), incomingSource,
                                   ResendPlan::answer(), {.wanted = [weak = weak_from_this()] {
                                       auto self = weak.lock();
                                       return self && self->awaitingAck && self->owner_.isConnected(*self);
                                   }});
}

void CallDialog::refuseInvite(int code, std::string_view reason, const std::vector<std::string>& extraHeaders)
{
    if (!incomingInvite)
        return;
    finalResponse = core_.writer.response(*incomingInvite, code, reason, localTag, {}, false, extraHeaders);
    core_.respond(*incomingInvite, code, *finalResponse, incomingSource);
}

// True means the INVITE has the CSeq number of the stored one and is dealt with. Before
// sendAnswer() there is no answer to repeat, so the copy is dropped silently.
bool CallDialog::answerCopyOfInvite(const SIPMessage& invite, const IPv4Address& source)
{
    if (!incomingInvite || incomingInvite->cseqNumber() != invite.cseqNumber())
        return false;
    if (answer_)
        core_.send(answer_->text(), source);
    return true;
}

CallDialog::Acknowledged CallDialog::acknowledge(const SIPMessage& ack)
{
    const std::int64_t number = ack.cseqNumber();
    // An ACK bears the CSeq number of the INVITE it confirms, so one with number 7 cannot end the
    // wait for INVITE 8.
    const bool ofInvite = awaitingAck && incomingInvite && incomingInvite->cseqNumber() == number;
    if (ofInvite) {
        awaitingAck = false;
        answer_->acknowledge();
    }
    const bool ofReinvite = awaitingReinviteAck && number == lastRemoteReinviteCSeq;
    if (ofReinvite) {
        awaitingReinviteAck = false;
        if (reinviteAnswer_)
            reinviteAnswer_->acknowledge();
    }
    // A repeated ACK finds both waits over and stops here, so its SDP is not applied twice.
    if (!(ofInvite || ofReinvite) || !expectingAnswerInAck)
        return Acknowledged::nothing;
    // Our 200 OK carried the offer; this ACK carries the answer. An unusable or missing
    // answer changes nothing.
    expectingAnswerInAck = false;
    if (!takeRemoteSDP(ack.body()))
        return Acknowledged::nothing;
    applyMediaDirection();
    return ofReinvite ? Acknowledged::reinviteOffer : Acknowledged::inviteOffer;
}

} // namespace rz
