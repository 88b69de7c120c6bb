#pragma once

#include "media/net/IPv4Address.h"
#include "media/rtp/MediaDirection.h"
#include "media/rtp/RTPStream.h"
#include "sip/SIPMessage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz {

class Timer;
class LoopPlayer;
struct AnnouncementRun;

// One SIP dialog the client takes part in, with its own RTP stream: the call the user sees,
// a waiting, held or busy-announced caller, or one that ended lately and still answers late
// messages. Private to the SIP client and touched only on its queue. A dialog ends by leaving
// its slot; timers hold it weakly and find it gone.
struct CallDialog {
    enum class State {
        inviting,        // our INVITE is out, nothing but 100 heard
        early,           // a provisional answer other than 100 came
        incomingRinging, // an INVITE came and the user's phone rings
        confirmed,       // a 2xx was received or sent
    };

    CallDialog(bool isOutgoing, std::string callID, std::string localTag, std::shared_ptr<RTPStream> rtp, std::int64_t sdpSessionID,
               State state);
    // A dialog that goes leaves no timer behind, even one its owner forgot.
    ~CallDialog();
    CallDialog(const CallDialog&) = delete;
    CallDialog& operator=(const CallDialog&) = delete;

    // Cancels and forgets every timer the dialog holds.
    void cancelTimers();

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
    // To of our initial INVITE and its CANCEL (no peer tag).
    std::string inviteToHeader;
    std::string requestURI;
    // The last local CSeq number used; INVITE, re-INVITE, BYE and REFER count it up first.
    std::int64_t cseq = 0;
    std::int64_t inviteCSeq = 0;
    std::string inviteBranch;
    std::int64_t authAttempts = 0;
    bool gotResponse = false;

    // ---- Media.
    std::uint8_t payloadType = RTPStream::defaultPayloadType;
    // The stream knows where to send; audio starts only then.
    bool hasRemoteMedia = false;
    // The audio engine is connected to this dialog.
    bool audioRunning = false;

    // ---- The INVITE we answer (incoming dialogs).
    std::optional<SIPMessage> incomingInvite;
    IPv4Address incomingSource;
    // Our 200 OK to it, resent for copies of the INVITE and until the ACK comes.
    std::optional<std::string> okResponse;
    bool awaitingAck = false;
    // Our final refusal of it (486, 487, …): a late copy of the INVITE gets it again.
    std::optional<std::string> finalResponse;

    std::optional<std::string> lastAck;
    // The 8 s silence timer of our INVITE, or the resend timer of our 200 OK.
    std::shared_ptr<Timer> timer;
    bool byeAuthTried = false;
    // One "Route:" line each, in order.
    std::vector<std::string> routeSet;
    std::uint8_t telephoneEvent = RTPStream::defaultDTMFPayloadType;

    // ---- Directions and hold.
    // What we want: sendrecv, or sendonly while we hold by re-INVITE.
    MediaDirection localDirection = MediaDirection::sendrecv;
    // Negotiated, from our side.
    MediaDirection mediaDirection = MediaDirection::sendrecv;
    // The peer's last SDP was sendonly or inactive.
    bool remoteHolding = false;
    const std::int64_t sdpSessionID;
    std::int64_t sdpVersion = 1;

    // ---- Our re-INVITE.
    bool reinviteInProgress = false;
    std::int64_t reinviteCSeq = 0; // 0: none sent yet
    std::string reinviteBranch;
    std::optional<std::string> reinviteText;
    bool reinviteGotResponse = false;
    std::int64_t reinviteAuthAttempts = 0;
    MediaDirection reinvitePreviousDirection = MediaDirection::sendrecv;
    // A hold (true) or resume (false) waiting for the running exchange to end.
    std::optional<bool> pendingHold;
    // The give-up timer of our re-INVITE, or the retry timer after 491.
    std::shared_ptr<Timer> reinviteTimer;
    std::shared_ptr<Timer> reinviteRetransmit;

    // ---- Announcements, transfer, hold music.
    std::shared_ptr<AnnouncementRun> announcement;
    bool transferInProgress = false;
    bool referAuthTried = false;
    std::string referTarget;
    std::shared_ptr<Timer> referTimer;
    std::shared_ptr<LoopPlayer> holdMusic;
    // Held with hold music and without signalling.
    bool localHold = false;

    // ---- The peer's re-INVITE.
    std::int64_t lastRemoteReinviteCSeq = 0;
    std::optional<std::string> lastRemoteReinviteResponse;
    bool awaitingReinviteAck = false;
    // Our 200 OK carried the offer; the answer comes in the ACK.
    bool expectingAnswerInAck = false;
    std::shared_ptr<Timer> responseTimer;
};

} // namespace rz
