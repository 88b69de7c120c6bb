#pragma once

#include "media/net/IPv4Address.h"
#include "media/rtp/MediaDirection.h"
#include "media/rtp/RTPStream.h"
#include "sip/ClientTransaction.h"
#include "sip/SDPInfo.h"
#include "sip/SIPMessage.h"
#include "sip/SIPWriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz {

class LoopPlayer;
class SIPCore;
class ServerTransaction;
class Timer;
struct AnnouncementRun;

// One SIP dialog the client takes part in, with its own RTP stream: the call the user sees,
// a waiting, held or busy-announced caller, or one that ended lately and still answers late
// messages. A dialog keeps what belongs to it alone: its requests (each a client
// transaction), its offers and answers and the stream's directions, its 200 OK resent until
// the ACK, the re-INVITEs and UPDATEs of either side, and a blind transfer. Which slot it
// sits in, and what its ending means for the other calls and the audio engine, is the
// client's (its Owner). Touched only on the SIP queue; a dialog ends by leaving its slot, and
// timers hold it weakly and find it gone.
class CallDialog : public std::enable_shared_from_this<CallDialog> {
public:
    enum class State {
        inviting,        // our INVITE is out, nothing but 100 heard
        early,           // a provisional answer other than 100 came
        incomingRinging, // an INVITE came and the user's phone rings
        confirmed,       // a 2xx was received or sent
    };

    // What a dialog asks of the client that holds it.
    class Owner {
    public:
        // The dialog is the current call.
        virtual bool isCurrent(const CallDialog& dialog) const = 0;
        // The dialog is the current, the secondary or the held call.
        virtual bool isConnected(const CallDialog& dialog) const = 0;
        virtual bool hdEnabled() const = 0;
        // The hold music as a loop with a 1 s pause; without music a silent loop when
        // `orSilence`, else none.
        virtual std::shared_ptr<LoopPlayer> holdMusicPlayer(bool orSilence) const = 0;
        // The current call's codec changed its rate while its audio runs.
        virtual void codecRateChanged(CallDialog& dialog, bool wideband) = 0;
        // The peer no longer knows the current call: it answered our re-INVITE with 408 or 481.
        virtual void lostByPeer(CallDialog& dialog) = 0;
        // The transfer target answered; our leg of the current call is over.
        virtual void transferCompleted(CallDialog& dialog) = 0;

    protected:
        ~Owner() = default;
    };

    CallDialog(SIPCore& core, Owner& owner, bool isOutgoing, std::string callID, std::string localTag, std::shared_ptr<RTPStream> rtp,
               State state);
    // A dialog that goes leaves no timer behind, even one its owner forgot.
    ~CallDialog();
    CallDialog(const CallDialog&) = delete;
    CallDialog& operator=(const CallDialog&) = delete;

    // Cancels and forgets every timer the dialog holds, and the requests that only matter
    // while it lasts; a BYE or an INVITE under way still gets its answer.
    void cancelTimers();
    // The number events carry: "Unbekannt" for a caller without one.
    std::string shownNumber() const;
    // The hold state the owner sees: held by us by re-INVITE or with hold music.
    bool heldLocally() const;

    // ---- Requests of the dialog (CallDialogRequests.cpp); all go to the registrar.
    // Our initial INVITE with the offer, followed by `handlers`.
    void sendInvite(ClientTransaction::Handlers handlers);
    // The ACK of a 2xx to an INVITE or re-INVITE with CSeq number `cseq`.
    void sendAck(std::int64_t cseq);
    // The CANCEL of our initial INVITE.
    void sendCancel();
    void sendBye();
    // The peer's To with its tag and the route set, from an answer to our INVITE.
    void adoptDialogState(const SIPMessage& response);
    // The URI of the message's Contact, when it has one, becomes the request URI.
    void adoptContact(const SIPMessage& message);

    // ---- Answers to the INVITE of an incoming dialog (CallDialogAnswers.cpp).
    // A ringing dialog for the INVITE, or nothing after answering 488 itself (an offer
    // without usable audio). Throws SIPError when no RTP stream can be opened.
    static std::shared_ptr<CallDialog> incoming(SIPCore& core, Owner& owner, const std::shared_ptr<QueueFactory>& queues,
                                                const SIPMessage& invite, const IPv4Address& source);
    // 200 OK with our SDP (the answer, or our offer when the INVITE had none), resent
    // every 0.5 s until the ACK, at most 8 times; the dialog becomes confirmed.
    void sendAnswer();
    // A final refusal (302, 486, 487, …) with `extraHeaders` after our own lines, repeated
    // until its ACK and kept for late copies of the INVITE.
    void refuseInvite(int code, std::string_view reason, const std::vector<std::string>& extraHeaders = {});
    // What an ACK for this dialog brought.
    enum class Acknowledged {
        nothing,      // no answer of ours waited for it, or it carried no usable SDP
        inviteOffer,  // the SDP answer to the offer in our 200 OK to the initial INVITE
        reinviteOffer // the SDP answer to the offer in our 200 OK to the peer's re-INVITE
    };
    Acknowledged acknowledge(const SIPMessage& ack);
    // A copy of the INVITE this dialog answered: our 200 OK again. False when it is none.
    bool answerCopyOfInvite(const SIPMessage& invite, const IPv4Address& source);

    // ---- Offer/answer and the stream (CallDialogMedia.cpp).
    std::string makeSDP(bool offer, MediaDirection direction) const;
    // Adopts the peer's SDP (codec, telephone-event type, RTP address); false when unusable.
    bool updateMedia(const SDPInfo& sdp);
    // Takes the peer's SDP in `body`: its media, the negotiated direction and whether the
    // peer holds. False, with the directions untouched, when the body holds no usable SDP.
    bool takeRemoteSDP(std::string_view body);
    // What we may do, given what the peer's SDP allows and what we want.
    static MediaDirection negotiatedDirection(MediaDirection remote, MediaDirection local);
    void applyMediaDirection();
    // Hold music into the stream, the peer unheard, without signalling.
    void startLocalHold(std::shared_ptr<LoopPlayer> player);
    void endLocalHold();
    // Call waiting and swapping park a call with the hold music (or silence) and no playout.
    void placeOnLocalHold();
    void releaseLocalHold();

    // ---- Hold by re-INVITE and the peer's offers (CallDialogHold.cpp).
    // Holds (sendonly) or resumes (sendrecv) by re-INVITE, or defers the wish while an
    // exchange is open.
    void requestHold(bool on);
    // A deferred hold request runs once no exchange is open (the current call only).
    void runPendingHold();
    // The peer's re-INVITE (answered with 200, 488, 491 or 500) or UPDATE.
    void handleRemoteOffer(const SIPMessage& request, const IPv4Address& source, bool isUpdate);

    // ---- An announcement on the dialog (CallDialog.cpp); the client starts it.
    // Takes the run off, stops its player, its limit timer and the recorder's tap; nothing
    // when none runs.
    std::shared_ptr<AnnouncementRun> detachAnnouncement();
    // Detaches the run and gives the dialog its normal audio back; a recording is dropped.
    void stopAnnouncement();
    // Detaches the run and hands over what it recorded when that is a message.
    std::optional<std::vector<std::int16_t>> takeMessage();

    // ---- Blind transfer (CallDialogTransfer.cpp).
    void startTransfer(const std::string& number);
    // A NOTIFY about the running transfer; false for any other.
    bool handleTransferNotify(const SIPMessage& notify);

    const bool isOutgoing;
    const std::string callID;
    const std::string localTag;
    const std::shared_ptr<RTPStream> rtp;
    State state;
    // The dialled number, or the user part of the caller's From URI.
    std::string number;
    std::optional<std::string> displayName;
    // Our address with our tag: From of every request we send in the dialog.
    std::string localHeader;
    // The peer's address with its tag: To of every request we send in the dialog.
    std::string remoteHeader;
    std::optional<std::string> remoteTag() const { return SIPMessage::parameter("tag", remoteHeader); }
    // To of our initial INVITE and its CANCEL (no peer tag).
    std::string inviteToHeader;
    std::string requestURI;
    // The last local CSeq number used; INVITE, re-INVITE, BYE and REFER count it up first.
    std::int64_t cseq = 0;
    std::int64_t inviteCSeq = 0;
    // One "Route:" line each, in order.
    std::vector<std::string> routeSet;

    // ---- Media.
    std::uint8_t payloadType = RTPStream::defaultPayloadType;
    std::uint8_t telephoneEvent = RTPStream::defaultDTMFPayloadType;
    // An answer settled `payloadType`: every later offer of this dialog names it first.
    bool codecAgreed = false;
    // The stream knows where to send; audio starts only then.
    bool hasRemoteMedia = false;
    // The audio engine is connected to this dialog.
    bool audioRunning = false;
    // What we want: sendrecv, or sendonly while we hold by re-INVITE.
    MediaDirection localDirection = MediaDirection::sendrecv;
    // Negotiated, from our side.
    MediaDirection mediaDirection = MediaDirection::sendrecv;
    // The peer's last SDP was sendonly or inactive.
    bool remoteHolding = false;
    const std::int64_t sdpSessionID;
    std::int64_t sdpVersion = 1;

    // ---- The INVITE we answer (incoming dialogs).
    std::optional<SIPMessage> incomingInvite;
    IPv4Address incomingSource;
    // Our 200 OK to it still waits for its ACK.
    bool awaitingAck = false;
    // Our final refusal of it: a late copy of the INVITE gets it again.
    std::optional<std::string> finalResponse;
    // A 200 OK of ours carried the offer (the peer's INVITE or re-INVITE had none); the
    // answer comes with the ACK.
    bool expectingAnswerInAck = false;

    // ---- Hold, announcements, transfer.
    // A hold (true) or resume (false) waiting for the running exchange to end.
    std::optional<bool> pendingHold;
    bool reinviteInProgress = false;
    std::shared_ptr<AnnouncementRun> announcement;
    bool transferInProgress = false;
    std::shared_ptr<LoopPlayer> holdMusic;
    // Held with hold music and without signalling.
    bool localHold = false;
    // The peer's last re-INVITE, and our 200 OK to it still waiting for its ACK.
    std::int64_t lastRemoteReinviteCSeq = 0;
    bool awaitingReinviteAck = false;

private:
    // What every request inside the dialog names: where it goes, both parties, the Call-ID
    // and the route set.
    struct Head {
        std::string requestURI;
        std::string localHeader;
        std::string remoteHeader;
        std::string callID;
        std::vector<std::string> routeSet;
    };
    Head head() const { return {requestURI, localHeader, remoteHeader, callID, routeSet}; }
    // The lines a request inside the dialog starts with: Via with `branch`, Max-Forwards,
    // From, To, Call-ID, CSeq `number` `method`, then `extra` and the Route lines.
    static std::vector<std::string> headLines(const SIPWriter& writer, const Head& head, const std::string& branch, std::int64_t number,
                                              std::string_view method, const std::vector<std::string>& extra);
    // The CSeq numbers of a request's attempts: the dialog's next ones while it exists.
    std::function<std::int64_t()> cseqCounter();
    // A request inside the dialog as a client transaction: the head lines as
    // headLines() writes them with `extra`, then `tail`, the credentials, and `body`.
    // Its text is made from what the dialog holds now, so a retry with credentials works
    // also after the dialog has gone.
    std::shared_ptr<ClientTransaction> startRequest(const std::string& method, const ResendPlan& plan, std::vector<std::string> extra,
                                                    std::vector<std::string> tail, std::string body, ClientTransaction::Handlers handlers);

    void sendReinvite();
    void reinviteAnswered(const SIPMessage& response);
    // After a 491: the same offer again after a random 0.5 to 2.0 s.
    void retryReinviteLater();
    void reinviteFailed(std::string_view reason);
    void finishReinvite();
    void emitHoldState();
    void answerReinvite(const SIPMessage& request, const IPv4Address& source, const std::string& ok);

    void sendRefer();
    void referAnswered(const SIPMessage& response);
    void transferFailed(const std::string& text);

    SIPCore& core_;
    Owner& owner_;
    // Our initial INVITE; kept weakly, as it lives on after the call ends until answered.
    std::weak_ptr<ClientTransaction> invite_;
    std::shared_ptr<ClientTransaction> reinvite_;
    std::shared_ptr<ClientTransaction> refer_;
    // Our 200 OK to the initial INVITE, and to the peer's last re-INVITE.
    std::shared_ptr<ServerTransaction> answer_;
    std::shared_ptr<ServerTransaction> reinviteAnswer_;
    // The 10 s give-up of our re-INVITE runs in its transaction; this is the retry after 491.
    std::shared_ptr<Timer> reinviteRetry_;
    // `localDirection` before the running re-INVITE, restored when it fails.
    MediaDirection reinvitePreviousDirection_ = MediaDirection::sendrecv;
    // The branch of our initial INVITE's latest attempt: its CANCEL shares it.
    std::string inviteBranch_;
    std::string referTarget_;
    std::shared_ptr<Timer> referTimer_;
};

} // namespace rz
