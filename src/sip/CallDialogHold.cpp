/*
 * Holds and resumes the call by re-INVITE, and answers the peer's own re-INVITEs and UPDATEs.
 * localDirection is what we ask for, mediaDirection is what both sides settled on, and
 * applyMediaDirection() carries the result to the RTP stream. reinviteInProgress, awaitingAck and
 * awaitingReinviteAck mark an open exchange; a hold wish made meanwhile waits in pendingHold until
 * runPendingHold() takes it up. A re-INVITE of ours ends in reinviteAnswered() or
 * reinviteFailed(), and the latter returns to the direction before it.
 */
#include "sip/CallDialog.h"

#include "media/sound/LoopPlayer.h"
#include "sip/CancelTimer.h"
#include "sip/SIPCore.h"
#include "sip/SIPText.h"
#include "sip/SIPTexts.h"
#include "sip/ServerTransaction.h"

namespace rz {

void CallDialog::emitHoldState()
{
    core_.emit(SIPEvent::holdChanged(heldLocally(), remoteHolding));
}

void CallDialog::requestHold(bool on)
{
    if (state != State::confirmed) {
        core_.emit(SIPEvent::holdFailed(std::string(SIPTexts::holdOnlyDuringCall)));
        return;
    }
    if (reinviteInProgress || awaitingAck || awaitingReinviteAck) {
        // One exchange at a time; the newest wish runs when this one is over.
        pendingHold = on;
        return;
    }
    const MediaDirection wanted = on ? MediaDirection::sendonly : MediaDirection::sendrecv;
    // Nothing needs negotiating here, but the state is still reported so that the request gets a
    // reply.
    if (localDirection == wanted) {
        emitHoldState();
        return;
    }
    // Saved before the change because reinviteFailed() goes back to it: a refused hold returns
    // from sendonly to sendrecv.
    reinvitePreviousDirection_ = localDirection;
    localDirection = wanted;
    // The o= line of a changed SDP needs a higher version, or the peer may take it for the old
    // description.
    ++sdpVersion;
    if (on) {
        // Holding takes effect at once: the user is not heard while the peer still decides.
        if (auto player = owner_.holdMusicPlayer(false)) {
            // Kept in the dialog as well as in the frame source: with localDirection at sendonly,
            // applyMediaDirection() lets audio out only while holdMusic is set.
            holdMusic = player;
            rtp->setFrameSource([player] { return player->nextFrame(); });
            rtp->setDirection(true, false);
        } else {
            // Without music the stream is silent both ways, so the microphone is not heard during
            // the hold.
            rtp->setDirection(false, false);
        }
    }
    sendReinvite();
}

void CallDialog::runPendingHold()
{
    if (!owner_.isCurrent(*this) || !pendingHold || reinviteInProgress || awaitingAck || awaitingReinviteAck)
        return;
    // Taken out before the call, so that one wish starts one exchange.
    const bool on = *pendingHold;
    pendingHold.reset();
    requestHold(on);
}

// Used for a new wish and for the retry after a 491. The retry skips requestHold(), so
// localDirection and the saved previous direction still belong to the same wish.
void CallDialog::sendReinvite()
{
    reinviteInProgress = true;
    // A retry still waiting could otherwise repeat the offer after this exchange has ended.
    cancelTimer(reinviteRetry_);
    if (reinvite_)
        reinvite_->cancel();
    std::weak_ptr<CallDialog> weak = weak_from_this();
    // The transaction resends it every 0.5 s until anything comes back, and gives up after
    // 10 s without a final answer.
    reinvite_ = startRequest("INVITE", ResendPlan::reinvite(), {core_.writer.contactHeader()},
                             {SIPWriter::allowLine, SIPWriter::userAgentLine, "Content-Type: application/sdp"}, makeSDP(true, localDirection),
                             {.onResponse =
                                  [weak](const SIPMessage& response) {
                                      if (auto self = weak.lock())
                                          self->reinviteAnswered(response);
                                  },
                              .onGiveUp =
                                  [weak] {
                                      auto self = weak.lock();
                                      if (self && self->reinviteInProgress && self->owner_.isCurrent(*self))
                                          self->reinviteFailed(SIPTexts::holdRouterSilent);
                                  },
                              .wanted =
                                  [weak] {
                                      auto self = weak.lock();
                                      return self && self->reinviteInProgress && self->owner_.isCurrent(*self);
                                  }});
}

void CallDialog::reinviteAnswered(const SIPMessage& response)
{
    const std::int64_t status = response.statusCode();
    if (status < 200)
        return;
    if (status <= 299) {
        // The ACK comes before the check below, because a repeated 2xx needs one even when our
        // exchange is over; without it the peer would keep resending.
        sendAck(response.cseqNumber());
        if (!reinviteInProgress)
            return;
        // Ends the exchange first, or runPendingHold() below would find it open and leave the wish
        // waiting.
        finishReinvite();
        adoptContact(response);
        // With usable SDP both sides' wishes are combined: our sendonly and the peer's recvonly
        // give sendonly. SDP that updateMedia() rejects makes the call inactive; if none can be
        // parsed, our own direction counts as accepted.
        if (auto sdp = SDPInfo::parse(response.body()))
            mediaDirection = updateMedia(*sdp) ? negotiatedDirection(sdp->direction, localDirection) : MediaDirection::inactive;
        else
            mediaDirection = localDirection;
        applyMediaDirection();
        emitHoldState();
        runPendingHold();
        return;
    }
    // The transaction has acknowledged the failure and answered the challenges it could.
    if (status == 408 || status == 481) {
        // The peer no longer knows the call.
        owner_.lostByPeer(*this);
        return;
    }
    // 408 and 481 are handled above this check because they end the whole call, even when no
    // re-INVITE is open any more.
    if (!reinviteInProgress)
        return;
    if (status == 401 || status == 407) {
        reinviteFailed(SIPTexts::holdAuthRefused);
    } else if (status == 491) {
        // Both sides offered at once: ours goes again after a random pause, unless the peer's
        // exchange is still open by then.
        reinviteInProgress = false;
        // With reinviteInProgress cleared, handleRemoteOffer() can accept the peer's offer during
        // the pause instead of answering 491 as well.
        retryReinviteLater();
    } else {
        reinviteFailed(SIPTexts::holdRefused(status, response.reasonPhrase()));
    }
}

void CallDialog::retryReinviteLater()
{
    cancelTimer(reinviteRetry_);
    // The draw is in milliseconds: 500 gives 0.5 s, 1250 gives 1.25 s and 2000 gives 2 s.
    const SIPCore::Seconds delay{static_cast<double>(core_.random().uniform(500, 2000)) / 1000.0};
    reinviteRetry_ = core_.after(delay, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->owner_.isCurrent(*self))
            return;
        self->reinviteRetry_.reset();
        // A newer re-INVITE already offers the current localDirection, so this retry has nothing
        // to add.
        if (self->reinviteInProgress)
            return;
        if (self->awaitingReinviteAck) {
            // The peer's own exchange is still open; dropping ours here would leave the call
            // held (or resumed) on our side only.
            self->retryReinviteLater();
            return;
        }
        self->sendReinvite();
    });
}

// Undoes the wish. mediaDirection still holds the last agreed value, so once localDirection is
// restored applyMediaDirection() brings back the audio as it was, and the state reported last is
// the restored one. A wish queued meanwhile is dropped too.
void CallDialog::reinviteFailed(std::string_view reason)
{
    finishReinvite();
    localDirection = reinvitePreviousDirection_;
    pendingHold.reset();
    applyMediaDirection();
    core_.emit(SIPEvent::holdFailed(std::string(reason)));
    emitHoldState();
}

void CallDialog::finishReinvite()
{
    reinviteInProgress = false;
    if (reinvite_)
        reinvite_->cancel();
    reinvite_.reset();
}

// Answers an offer made by the peer during the call. Each refusal returns before adoptContact(),
// so a refused request does not redirect our later ones.
void CallDialog::handleRemoteOffer(const SIPMessage& request, const IPv4Address& source, bool isUpdate)
{
    if (!isUpdate && request.cseqNumber() == lastRemoteReinviteCSeq && reinviteAnswer_) {
        // A copy of the re-INVITE we answered: the same answer again.
        core_.send(reinviteAnswer_->text(), source);
        return;
    }
    const bool emptyBody = SIPText::trimChars(request.body(), " \t\r\n").empty();
    // An UPDATE without a body only refreshes the session: it passes the checks for open exchanges
    // and gets a 200 OK without SDP.
    const bool updateWithoutOffer = isUpdate && emptyBody;
    auto refuse = [&](int code, std::string_view reason, const std::vector<std::string>& extra = {}) {
        core_.respond(request, code, core_.writer.response(request, code, reason, localTag, {}, false, extra), source);
    };

    std::optional<std::string> answer;
    // Two offers must not cross. The peer gets 491 and our own re-INVITE goes on.
    if (reinviteInProgress && !updateWithoutOffer) {
        refuse(491, "Request Pending");
        return;
    }
    if (!updateWithoutOffer) {
        // Our last 200 OK still lacks its ACK, so the peer is asked to come back after one second.
        // An UPDATE has no ACK and is not held up by this.
        if (!isUpdate && (awaitingAck || awaitingReinviteAck)) {
            refuse(500, "Server Internal Error", {"Retry-After: 1"});
            return;
        }
        if (emptyBody) {
            // The peer asks for our offer; its answer comes with the ACK.
            expectingAnswerInAck = true;
            answer = makeSDP(true, localDirection);
        } else {
            // Remembered because takeRemoteSDP() overwrites it. If the peer's sendonly turns our
            // sendrecv into recvonly, the version rises by one; the same direction again leaves it
            // alone.
            const MediaDirection before = mediaDirection;
            if (!takeRemoteSDP(request.body())) {
                refuse(488, "Not Acceptable Here");
                return;
            }
            if (mediaDirection != before)
                ++sdpVersion;
            answer = makeSDP(false, mediaDirection);
        }
    }

    adoptContact(request);
    std::string ok = core_.writer.response(request, 200, "OK", localTag, answer.value_or(""), true);
    if (isUpdate)
        core_.send(ok, source);
    else
        answerReinvite(request, source, ok);
    applyMediaDirection();
    // A call in the background must not change the hold state reported for the current one.
    if (owner_.isCurrent(*this))
        emitHoldState();
}

void CallDialog::answerReinvite(const SIPMessage& request, const IPv4Address& source, const std::string& ok)
{
    // This number identifies copies of the request in handleRemoteOffer() and the matching ACK in
    // acknowledge().
    lastRemoteReinviteCSeq = request.cseqNumber();
    awaitingReinviteAck = true;
    if (reinviteAnswer_)
        reinviteAnswer_->cancel();
    // The answer waits for its ACK and goes out again until it comes; without one the
    // exchange is over all the same.
    std::weak_ptr<CallDialog> weak = weak_from_this();
    reinviteAnswer_ = core_.answerUntilAck(ok, source, ResendPlan::answer(),
                                           {.wanted =
                                                [weak] {
                                                    auto self = weak.lock();
                                                    return self && self->awaitingReinviteAck && self->owner_.isCurrent(*self);
                                                },
                                            .onEnd =
                                                [weak] {
                                                    auto self = weak.lock();
                                                    // If the ACK came, acknowledge() has already cleared
                                                    // the flag and there is nothing to end.
                                                    if (!self || !self->awaitingReinviteAck)
                                                        return;
                                                    // Left set, the flag would keep every later hold
                                                    // wish waiting and refuse the peer's further
                                                    // re-INVITEs with 500.
                                                    self->awaitingReinviteAck = false;
                                                    self->runPendingHold();
                                                }});
}

} // namespace rz
