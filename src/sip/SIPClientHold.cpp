/*
 * Puts calls on hold and resumes them, either locally by feeding music into the stream or by a
 * re-INVITE that changes the media direction, and answers the peer's own offers. `applyLocalHold`
 * falls back to `requestHold` when there is no music. `requestHold` sets the wanted direction and
 * calls `sendReinvite`; the response, a timeout or a refusal then settles it or restores the
 * previous one. Only one offer exchange may be open per dialog, tracked by `reinviteInProgress`,
 * `awaitingAck` and `awaitingReinviteAck`. A wish made meanwhile waits in `pendingHold` until
 * `runPendingHold` picks it up.
 */
#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"
#include "media/sound/LoopPlayer.h"
#include "sip/SIPText.h"

namespace rz {

namespace {

// Used for our re-INVITE and for our 200 to the peer's. Seven sends of the former are over after
// about 3 seconds, nine of the latter after about 4.
constexpr SIPClient::Seconds resendInterval{0.5};
// Our re-INVITE goes out at most seven times: the first and six resends.
constexpr int reinviteSends = 7;
// Counted from the first send, so some 7 seconds remain for an answer after the last copy went
// out.
constexpr SIPClient::Seconds reinviteGiveUp{10};
// Our 200 OK to the peer's re-INVITE goes out at most nine times.
constexpr int reinviteAnswerSends = 9;
constexpr double holdMusicPause = 1.0;

// Shown to the user: the first three travel with `holdFailed`, the last is the reason given with
// `callEnded`.
const char* const onlyDuringCallText = "Halten ist nur während eines laufenden Gesprächs möglich.";
const char* const noAnswerText = "Die FRITZ!Box hat nicht geantwortet.";
const char* const authRefusedText = "Die FRITZ!Box hat die Anmeldung abgelehnt.";
const char* const endedByPeerText = "Das Gespräch wurde von der Gegenseite beendet.";

} // namespace

void SIPClient::setLocalHold(bool on)
{
    perform([on](SIPClient& client) { client.applyLocalHold(on); });
}

void SIPClient::setHold(bool on)
{
    perform([on](SIPClient& client) { client.requestHold(on); });
}

// With `orSilence` the result is never null: missing or empty music gives a player without
// samples. Otherwise null tells the caller to hold without music.
std::shared_ptr<LoopPlayer> SIPClient::holdMusicPlayer(bool orSilence) const
{
    const auto music = holdMusic();
    if (music && !music->empty())
        return std::make_shared<LoopPlayer>(*music, holdMusicPause);
    if (orSilence)
        return std::make_shared<LoopPlayer>(std::span<const std::int16_t>(), holdMusicPause);
    return nullptr;
}

namespace {

// The returned source owns the player, so it keeps playing even after `dialog->holdMusic` is
// reset, until the stream gets another source.
RTPStream::FrameSource framesOf(std::shared_ptr<LoopPlayer> player)
{
    return [player = std::move(player)] { return player->nextFrame(); };
}

} // namespace

void SIPClient::applyLocalHold(bool on)
{
    const DialogPtr dialog = call_;
    // During an announcement the frame source belongs to its player and must not be replaced by
    // music.
    if (!dialog || dialog->state != CallDialog::State::confirmed || dialog->announcement) {
        emit(SIPEvent::holdFailed(onlyDuringCallText));
        return;
    }
    if (on) {
        auto player = holdMusicPlayer(false);
        if (!player) {
            // Without music the peer would hear nothing it could tell from a dead line.
            requestHold(true);
            return;
        }
        dialog->holdMusic = player;
        dialog->localHold = true;
        dialog->rtp->setFrameSource(framesOf(std::move(player)));
        if (audio_)
            audio_->setOutputMuted(true);
        applyMediaDirection(*dialog);
        emit(SIPEvent::holdChanged(true, dialog->remoteHolding));
        return;
    }
    // Read before it is cleared, since it decides below whether the peer has to be told.
    const bool wasLocal = dialog->localHold;
    dialog->localHold = false;
    dialog->holdMusic.reset();
    dialog->rtp->setFrameSource(nullptr);
    if (audio_)
        audio_->setOutputMuted(false);
    // A purely local hold ends without signalling. If the direction was changed by a re-INVITE,
    // say to sendonly, another one must restore sendrecv. If nothing was held at all,
    // `requestHold` finds the direction already right and only reports the state.
    if (!wasLocal || dialog->localDirection != MediaDirection::sendrecv) {
        requestHold(false);
        return;
    }
    applyMediaDirection(*dialog);
    emit(SIPEvent::holdChanged(heldLocally(*dialog), dialog->remoteHolding));
}

void SIPClient::requestHold(bool on)
{
    const DialogPtr dialog = call_;
    if (!dialog || dialog->state != CallDialog::State::confirmed) {
        emit(SIPEvent::holdFailed(onlyDuringCallText));
        return;
    }
    if (dialog->reinviteInProgress || dialog->awaitingAck || dialog->awaitingReinviteAck) {
        // One exchange at a time; the newest wish runs when this one is over.
        dialog->pendingHold = on;
        return;
    }
    const MediaDirection wanted = on ? MediaDirection::sendonly : MediaDirection::sendrecv;
    // The peer already has this direction, so no exchange is needed, but the owner still hears the
    // state.
    if (dialog->localDirection == wanted) {
        emit(SIPEvent::holdChanged(heldLocally(*dialog), dialog->remoteHolding));
        return;
    }
    // Kept so that `reinviteFailed` can go back to it.
    dialog->reinvitePreviousDirection = dialog->localDirection;
    dialog->localDirection = wanted;
    dialog->reinviteAuthAttempts = 0;
    // Raised here and not in `sendReinvite`: a repeat after an authentication challenge or a 491
    // carries the same offer, not a new version.
    ++dialog->sdpVersion;
    // Only a hold touches the stream early. A resume leaves it as it is until the peer has
    // answered.
    if (on) {
        // Holding takes effect at once: the user is not heard while the peer still decides.
        if (auto player = holdMusicPlayer(false)) {
            dialog->holdMusic = player;
            dialog->rtp->setFrameSource(framesOf(std::move(player)));
            dialog->rtp->setDirection(true, false);
        } else {
            dialog->rtp->setDirection(false, false);
        }
    }
    sendReinvite(dialog, std::nullopt);
}

void SIPClient::runPendingHold(DialogPtr dialog)
{
    // Must be called after the flags of the finished exchange are cleared; while one is still set
    // the wish stays stored for the next call.
    if (dialog != call_ || !dialog->pendingHold || dialog->reinviteInProgress || dialog->awaitingAck || dialog->awaitingReinviteAck)
        return;
    const bool on = *dialog->pendingHold;
    // Emptied before the request, which would otherwise be run again after its own exchange.
    dialog->pendingHold.reset();
    requestHold(on);
}

void SIPClient::sendReinvite(DialogPtr dialog, const std::optional<std::string>& authorization)
{
    // Each new attempt, including one with credentials, is a new transaction and needs its own
    // number and branch. If the call stood at 4, the first goes out as 5 and the authenticated one
    // as 6.
    ++dialog->cseq;
    dialog->reinviteCSeq = dialog->cseq;
    dialog->reinviteBranch = newBranch();
    dialog->reinviteInProgress = true;
    // Left over as true from an earlier attempt, it would stop the resends at the first tick.
    dialog->reinviteGotResponse = false;
    const std::string body = makeSDP(*dialog, true, dialog->localDirection);
    std::vector<std::string> lines = dialogRequestLines(*dialog, dialog->reinviteBranch, dialog->reinviteCSeq, "INVITE", {contactHeader()});
    lines.push_back(allowLine);
    lines.push_back(userAgentLine);
    lines.push_back("Content-Type: application/sdp");
    if (authorization)
        lines.push_back(*authorization);
    // Stored so that resends are identical byte for byte; the peer recognises a copy by the
    // unchanged branch and CSeq.
    dialog->reinviteText = build("INVITE " + dialog->requestURI + " SIP/2.0", lines, body);
    send(*dialog->reinviteText);

    // UDP may lose it: resent at a constant pace until something comes back.
    cancelTimer(dialog->reinviteRetransmit);
    // Starts at 1 for the send just made. Six ticks bring it to 7, and the seventh finds the limit
    // reached and stops.
    auto sends = std::make_shared<int>(1);
    dialog->reinviteRetransmit =
        repeatingWhile(resendInterval, [weak = std::weak_ptr<CallDialog>(dialog), sends](SIPClient& client) {
            auto dialog = weak.lock();
            if (dialog && dialog == client.call_ && dialog->reinviteInProgress && !dialog->reinviteGotResponse
                && *sends < reinviteSends) {
                ++*sends;
                client.send(*dialog->reinviteText);
                return true;
            }
            if (dialog)
                dialog->reinviteRetransmit.reset();
            return false;
        });

    // The same timer also holds a retry scheduled after a 491, so a new request by the user
    // replaces that retry.
    cancelTimer(dialog->reinviteTimer);
    dialog->reinviteTimer = after(reinviteGiveUp, [weak = std::weak_ptr<CallDialog>(dialog)](SIPClient& client) {
        auto dialog = weak.lock();
        if (dialog && dialog == client.call_ && dialog->reinviteInProgress)
            client.reinviteFailed(dialog, noAnswerText);
    });
}

void SIPClient::handleReinviteResponse(const SIPMessage& response, DialogPtr dialog)
{
    const std::int64_t status = response.statusCode();
    // Even a provisional answer proves that the request arrived and ends the resends. The give-up
    // timer keeps running until a final one.
    dialog->reinviteGotResponse = true;
    if (status < 200)
        return;
    if (status <= 299) {
        // Every 2xx, retransmissions included, gets its ACK.
        sendAck(*dialog, dialog->reinviteCSeq);
        // A copy of a 2xx already handled needs its ACK but must not change the media again.
        if (!dialog->reinviteInProgress)
            return;
        // Clears the progress flag first, or `runPendingHold` at the end would refuse to start the
        // next exchange.
        finishReinvite(*dialog);
        adoptContact(response, *dialog);
        if (auto sdp = SDPInfo::parse(response.body())) {
            // Combines the peer's direction with ours; if the media cannot be updated from the
            // answer, the call goes inactive. Without a readable description our own offer is
            // taken as agreed.
            dialog->mediaDirection =
                updateMedia(*sdp, *dialog) ? negotiatedDirection(sdp->direction, dialog->localDirection) : MediaDirection::inactive;
        } else {
            dialog->mediaDirection = dialog->localDirection;
        }
        applyMediaDirection(*dialog);
        emit(SIPEvent::holdChanged(heldLocally(*dialog), dialog->remoteHolding));
        runPendingHold(dialog);
        return;
    }

    // Sent before any check of the state, so repeated failures are acknowledged too and the peer
    // stops resending them.
    sendFailureAck(response, dialog->requestURI, dialog->routeSet);
    if (status == 401 || status == 407) {
        if (!dialog->reinviteInProgress)
            return;
        // Allows two attempts with credentials: the counter passes at 0 and 1, and a third
        // challenge counts as a refusal. This prevents an endless exchange with a server that
        // keeps rejecting them.
        if (dialog->reinviteAuthAttempts <= 1) {
            if (auto line = authorization(response, "INVITE", dialog->requestURI)) {
                ++dialog->reinviteAuthAttempts;
                sendReinvite(dialog, line);
                return;
            }
        }
        reinviteFailed(dialog, authRefusedText);
        return;
    }
    if (status == 408 || status == 481) {
        // The peer no longer knows the call.
        endCall(endedByPeerText, true);
        return;
    }
    if (status == 491) {
        // A copy of the 491 finds the flag already cleared and must not schedule the retry anew.
        if (!dialog->reinviteInProgress)
            return;
        // Both sides offered at once: ours goes again after a random pause, unless the peer's
        // exchange is still open by then.
        dialog->reinviteInProgress = false;
        cancelTimer(dialog->reinviteRetransmit);
        retryReinviteLater(dialog);
        return;
    }
    if (dialog->reinviteInProgress)
        reinviteFailed(dialog, "Halten nicht möglich (" + std::to_string(status) + " " + response.reasonPhrase() + ").");
}

void SIPClient::retryReinviteLater(DialogPtr dialog)
{
    cancelTimer(dialog->reinviteTimer);
    // Between 0.5 and 2 seconds; a draw of 1250 gives 1.25. Chance makes it unlikely that both
    // sides collide again.
    const Seconds delay{static_cast<double>(random_->uniform(500, 2000)) / 1000.0};
    dialog->reinviteTimer = after(delay, [weak = std::weak_ptr<CallDialog>(dialog)](SIPClient& client) {
        auto dialog = weak.lock();
        if (!dialog || dialog != client.call_)
            return;
        dialog->reinviteTimer.reset();
        // Another re-INVITE has started since, and it already carries the current
        // `localDirection`.
        if (dialog->reinviteInProgress)
            return;
        if (dialog->awaitingReinviteAck) {
            // The peer's own exchange is still open; dropping ours here would leave the call
            // held (or resumed) on our side only.
            client.retryReinviteLater(dialog);
            return;
        }
        client.sendReinvite(dialog, std::nullopt);
    });
}

void SIPClient::reinviteFailed(DialogPtr dialog, const std::string& reason)
{
    finishReinvite(*dialog);
    dialog->localDirection = dialog->reinvitePreviousDirection;
    // A wish stored during the failed exchange is dropped rather than tried at once against the
    // same peer.
    dialog->pendingHold.reset();
    applyMediaDirection(*dialog);
    // The failure comes first, then the state that really applies, so the display does not stay on
    // the one hoped for.
    emit(SIPEvent::holdFailed(reason));
    emit(SIPEvent::holdChanged(heldLocally(*dialog), dialog->remoteHolding));
}

void SIPClient::finishReinvite(CallDialog& dialog)
{
    dialog.reinviteInProgress = false;
    dialog.reinviteAuthAttempts = 0;
    cancelTimer(dialog.reinviteRetransmit);
    // This also drops a retry still waiting after a 491, as both uses share the timer.
    cancelTimer(dialog.reinviteTimer);
}

void SIPClient::handleRemoteOffer(const SIPMessage& request, const IPv4Address& source, DialogPtr dialog, bool isUpdate)
{
    if (!isUpdate && request.cseqNumber() == dialog->lastRemoteReinviteCSeq && dialog->lastRemoteReinviteResponse) {
        // A copy of the re-INVITE we answered: the same answer again.
        send(*dialog->lastRemoteReinviteResponse, source);
        return;
    }
    // An UPDATE without content offers nothing: it skips all the checks below and gets a 200
    // without a description. A re-INVITE without content instead asks us to make the offer.
    const bool emptyBody = SIPText::trimChars(request.body(), " \t\r\n").empty();

    std::optional<std::string> answer;
    // Both sides have an offer open, so the peer is told to try again later.
    if (dialog->reinviteInProgress && !(isUpdate && emptyBody)) {
        send(buildResponse(request, 491, "Request Pending", dialog->localTag), source);
        return;
    }
    if (!(isUpdate && emptyBody)) {
        // Our previous 200 has not been acknowledged, so that exchange is still open; the peer may
        // repeat its request after a second.
        if (!isUpdate && (dialog->awaitingAck || dialog->awaitingReinviteAck)) {
            send(buildResponse(request, 500, "Server Internal Error", dialog->localTag, {}, false, {"Retry-After: 1"}), source);
            return;
        }
        if (emptyBody) {
            // The peer asks for our offer; its answer comes with the ACK.
            dialog->expectingAnswerInAck = true;
            answer = makeSDP(*dialog, true, dialog->localDirection);
        } else {
            // Noted beforehand because `takeRemoteSDP` may change it. A change, for instance from
            // sendrecv to recvonly, makes our answer a new version; an unchanged direction keeps
            // the number.
            const MediaDirection before = dialog->mediaDirection;
            if (!takeRemoteSDP(request.body(), *dialog)) {
                send(buildResponse(request, 488, "Not Acceptable Here", dialog->localTag), source);
                return;
            }
            if (dialog->mediaDirection != before)
                ++dialog->sdpVersion;
            answer = makeSDP(*dialog, false, dialog->mediaDirection);
        }
    }

    // Reached only once the request is accepted, so a refused one alters neither the peer's
    // contact nor the remembered CSeq.
    adoptContact(request, *dialog);
    if (!isUpdate)
        dialog->lastRemoteReinviteCSeq = request.cseqNumber();
    // Kept as text, since the same answer serves the timed resends and any copy of the re-INVITE.
    const std::string ok = buildResponse(request, 200, "OK", dialog->localTag, answer.value_or(""), true);
    send(ok, source);
    applyMediaDirection(*dialog);
    if (dialog == call_)
        emit(SIPEvent::holdChanged(heldLocally(*dialog), dialog->remoteHolding));
    // An UPDATE is complete with its 200; there is no ACK to wait for.
    if (isUpdate)
        return;

    // A re-INVITE's answer waits for its ACK and goes out again until it comes.
    dialog->lastRemoteReinviteResponse = ok;
    dialog->awaitingReinviteAck = true;
    cancelTimer(dialog->responseTimer);
    auto sends = std::make_shared<int>(1);
    dialog->responseTimer =
        repeatingWhile(resendInterval, [weak = std::weak_ptr<CallDialog>(dialog), sends, source](SIPClient& client) {
            auto dialog = weak.lock();
            if (!dialog)
                return false;
            // Eight ticks resend the answer, making nine sends in all; the ninth tick gives up.
            // The ACK clears the flag and so ends this earlier.
            if (dialog->awaitingReinviteAck && dialog == client.call_ && *sends < reinviteAnswerSends) {
                ++*sends;
                client.send(*dialog->lastRemoteReinviteResponse, source);
                return true;
            }
            dialog->responseTimer.reset();
            if (dialog->awaitingReinviteAck) {
                // No ACK came: the exchange is over all the same.
                dialog->awaitingReinviteAck = false;
                // A hold wish stored while the ACK was outstanding would otherwise never run.
                client.runPendingHold(dialog);
            }
            return false;
        });
}

void SIPClient::placeOnLocalHold(CallDialog& dialog)
{
    // Silence is acceptable here, so there is a player in every case and the microphone's audio is
    // replaced even without music.
    auto player = holdMusicPlayer(true);
    dialog.holdMusic = player;
    dialog.localHold = true;
    dialog.rtp->setFrameSource(framesOf(std::move(player)));
    // Frames from the held peer go nowhere from now on; whoever takes the call back has to connect
    // the audio again.
    dialog.rtp->setOnAudio(nullptr);
    applyMediaDirection(dialog);
}

void SIPClient::releaseLocalHold(CallDialog& dialog)
{
    dialog.localHold = false;
    dialog.holdMusic.reset();
    // A running announcement has its own frame source, and clearing it would cut the announcement
    // off.
    if (!dialog.announcement)
        dialog.rtp->setFrameSource(nullptr);
    applyMediaDirection(dialog);
}

} // namespace rz
