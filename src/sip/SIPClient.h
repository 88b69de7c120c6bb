#pragma once

#include "media/sound/AnnouncementPlan.h"
#include "media/net/IPv4Address.h"
#include "media/rtp/RTPStream.h"
#include "media/net/UDPSocket.h"
#include "platform/engine/AudioRoutingArbiter.h"
#include "platform/engine/Random.h"
#include "platform/engine/SerialQueue.h"
#include "sip/CallDiagnostics.h"
#include "sip/CancelTimer.h"
#include "sip/CallDialog.h"
#include "sip/SIPConfig.h"
#include "sip/SIPEvent.h"
#include "sip/SIPLogEntry.h"
#include "sip/SIPMessage.h"
#include "sip/SDPInfo.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

class AudioIO;
class LoopPlayer;
struct AnnouncementRun;

// The telephone's SIP user agent: one instance for the life of the process. It registers at
// the router over UDP and reports everything as `SIPEvent`s to one handler on the main
// thread.
//
// Threads: all SIP state lives on the serial queue "reziziriza.sip". The public operations
// only post their work there and return; the signalling socket delivers there; every timer
// fires there. Three locks guard the few values other threads touch (plan settings,
// diagnostics, log); each is held only for a copy and never while calling out.
//
// The client is built in several files by concern: SIPClient.cpp (construction, queue,
// events, timers, plan settings), SIPClientTransport.cpp (socket, receive, send, log),
// SIPClientBuilders.cpp (message text), SIPClientDispatch.cpp (where received messages go),
// SIPClientRegistration.cpp (REGISTER and digest), SIPClientDiagnostics.cpp (diagnostics
// and route arbitration), SIPClientDialogs.cpp (dialog slots and how dialogs end),
// SIPClientOutgoing.cpp (INVITE, ACK, CANCEL, BYE), SIPClientIncoming.cpp (ringing, answer,
// reject, ACK, DTMF), SIPClientMedia.cpp (SDP offer and answer, stream and audio engine),
// SIPClientHold.cpp (hold, re-INVITE and the peer's offers inside a call),
// SIPClientAnnouncements.cpp (announcements, recorded messages, the busy announcement),
// SIPClientWaiting.cpp (call waiting and swapping) and SIPClientTransfer.cpp (redirect and
// blind transfer).
class SIPClient : public std::enable_shared_from_this<SIPClient> {
public:
    using Handler = std::function<void(const SIPEvent&)>;
    using Seconds = std::chrono::duration<double>;
    using AudioFactory = std::function<std::shared_ptr<AudioIO>()>;

    // What the client gets from outside. Tests hand in virtual time, a seeded random source
    // and a hand-off they drain themselves.
    struct Environment {
        // Runs the event handler on the main thread, in the order of the hand-offs. Required.
        MainThreadHandoff mainThread{};
        // Where "reziziriza.sip" comes from; none means real Asio queues.
        std::shared_ptr<QueueFactory> queues{};
        // Identifiers, tags, branches and cnonces; none means the system's secure source.
        std::shared_ptr<RandomSource> random{};
        // None means the system's arbiter (on Linux: none available).
        std::shared_ptr<AudioRoutingArbiter> arbiter{};
        // Makes the one audio engine of all calls, once, at construction. May be empty or
        // give nothing; calls then run without an engine.
        AudioFactory makeAudio{};
        // Asked for each diagnostics snapshot; none means allowed, as desktop Linux has no
        // per-program microphone permission.
        std::function<MicrophoneAuthorization()> microphoneAuthorization{};
    };

    static constexpr std::size_t logCapacity = 300;

    // `handler` runs on the main thread (through `environment.mainThread`), never on the SIP
    // queue. Nothing is sent and no socket is opened until registerAccount().
    static std::shared_ptr<SIPClient> create(Handler handler, Environment environment);
    ~SIPClient();
    SIPClient(const SIPClient&) = delete;
    SIPClient& operator=(const SIPClient&) = delete;

    // ---- Public operations: each posts its work to the SIP queue and returns at once.

    // Ends every call without signalling, opens a fresh socket toward the registrar and
    // registers: `registration(registering)`, then `registered` or `failed(text)`.
    void registerAccount(SIPConfig config);
    // Ends the calls, unregisters with expiry 0, closes the socket: `registration(off)`.
    void unregister();

    // Calls the number through the router: `remoteRinging`, `callConnected`, `callEnded(reason)`.
    // The number is a dial string (digits, "*", "#", "+", and %-escapes such as "%23"); anything
    // else ends at once with a German reason and sends nothing. Nothing while a call exists.
    void dial(std::string number);
    // Answers the ringing call (`callConnected`), or takes over one an announcement answered.
    void answer();
    // Turns the ringing call away with 486 Busy Here; no event.
    void reject();
    // Ends the current call by its state: CANCEL, 486 or BYE; no event.
    void hangUp();
    // One RFC 4733 event ("0"-"9", "*", "#") on the connected call; dropped otherwise.
    void sendDTMF(char digit);

    // Holds the connected call with the hold music and no signalling: the peer hears the
    // music, the user no longer hears the peer. Without hold music it holds by re-INVITE.
    // `holdChanged(local, remote)`, or `holdFailed(text)` without a connected call.
    void setLocalHold(bool on);
    // Holds (sendonly) or resumes (sendrecv) the connected call by re-INVITE:
    // `holdChanged(local, remote)` once the peer agreed, `holdFailed(text)` when it did not.
    void setHold(bool on);

    // Answers the ringing call and plays the plan: then records a message
    // (`voicemailRecorded` before `callEnded`), hangs up, or lets the caller wait for the user
    // on the ring-back tone. `announcementPhase` texts tell the progress.
    void answerWithAnnouncement(AnnouncementPlan plan);
    // Plays the plan into the connected call; with `resumeAfter` and "ringThrough" the
    // conversation goes on after the greeting (`inCallAnnouncementEnded`).
    void playAnnouncementInCall(AnnouncementPlan plan);

    // Answers the waiting call and parks the current one on hold with the hold music:
    // `callsSwapped(true)`, `holdChanged`.
    void acceptWaiting();
    // Turns the waiting call away: to the busy announcement when one is set, else busy.
    void rejectWaiting();
    // Turns the waiting call away to `plan` (a "ringThrough" plan records), or busy without.
    void rejectWaiting(std::optional<AnnouncementPlan> plan);
    // Swaps the current and the held call: `callsSwapped(false)`, `holdChanged`.
    void swapCalls();

    // Redirects the ringing call to the number (302); no event. The number must be a dial
    // string; otherwise nothing is sent and `message(text)` says why.
    void forwardRinging(std::string number);
    // Redirects the waiting call to the number (302): `waitingEnded(announced: false)`.
    void forwardWaiting(std::string number);
    // Asks the router to connect the peer with the number (REFER); the own leg ends with
    // `callEnded` once the target answered, else `transferFailed(text)` and the call goes on.
    void transferCall(std::string number);

    // ---- Standing instructions for the next calls, any thread, under the plan lock.

    // What a caller hears while the user is busy; none: busy callers get 486 Busy Here.
    std::optional<AnnouncementPlan> busyPlan() const;
    void setBusyPlan(std::optional<AnnouncementPlan> plan);
    // None or empty: holding uses a re-INVITE, and parked calls hear silence.
    std::optional<std::vector<std::int16_t>> holdMusic() const;
    void setHoldMusic(std::optional<std::vector<std::int16_t>> samples);
    // None: call waiting is off.
    std::optional<int> callWaitingSeconds() const;
    void setCallWaitingSeconds(std::optional<int> seconds);
    bool hdEnabled() const;
    void setHDEnabled(bool enabled);

    // ---- The SIP log, any thread, under the log lock: the newest 300 messages, oldest first.

    std::vector<SIPLogEntry> logEntries() const;
    // The log panel clears the log by setting an empty list.
    void setLogEntries(std::vector<SIPLogEntry> entries);

    // The current call's media for the diagnostics panels; nothing without a current call.
    // Any thread; takes the diagnostics lock and the stream's lock, one after the other.
    std::optional<CallDiagnostics> diagnostics() const;

    // The audio engine that carries every call; may be null (see Environment::makeAudio).
    const std::shared_ptr<AudioIO>& audio() const { return audio_; }

private:
    friend class SIPClientTestPeer;

    SIPClient(Handler handler, Environment environment);

    // ---- Frame shared by every SIP feature (queue only unless said otherwise).

    // Posts `work` to the SIP queue; it runs only while the client still exists. Any thread.
    void perform(std::function<void(SIPClient&)> work);
    // Hands the event to the main thread; events arrive in the order emitted. (The call
    // controller includes this header where Qt's keyword macro `emit` is defined.)
#pragma push_macro("emit")
#undef emit
    void emit(SIPEvent event);
#pragma pop_macro("emit")
    // One-shot and repeating timers on the SIP queue; they hold the client weakly and do
    // nothing once it is gone. Keep the timer to cancel it.
    std::shared_ptr<Timer> after(Seconds delay, std::function<void(SIPClient&)> work);
    std::shared_ptr<Timer> repeating(Seconds every, std::function<void(SIPClient&)> work);
    // A repeating timer that cancels itself on the first tick whose work returns false (the
    // work forgets the timer's handle itself).
    std::shared_ptr<Timer> repeatingWhile(Seconds every, std::function<bool(SIPClient&)> work);
    // `length` characters from a-z and 0-9: 16 for branches, Call-IDs and cnonces, 10 for tags.
    std::string randomID(std::size_t length);
    // "z9hG4bK" + randomID(16): one per new client transaction.
    std::string newBranch();

    // ---- Transport (SIPClientTransport.cpp).

    // Sends one message to `to`, or to the registrar when none is given, then logs it.
    // Without a socket nothing is sent and nothing is logged.
    void send(const std::string& text, std::optional<IPv4Address> to = std::nullopt);
    // The signalling socket's handler, one datagram at a time.
    void receive(std::span<const std::uint8_t> datagram, const IPv4Address& from);
    void log(std::string_view text, std::string summary, bool outgoing);
    // Cancels the registration timers, closes and forgets the signalling socket.
    void closeSocket();

    // ---- Message text (SIPClientBuilders.cpp). Every line ends with CR LF; Content-Length
    // counts UTF-8 bytes and is always the last header line.

    static std::string build(std::string_view startLine, const std::vector<std::string>& headers, std::string_view body);
    // A response to `request`: its Via lines, Record-Route for 101-299 to INVITE/UPDATE, From,
    // To (with `toTag` unless it has a tag), Call-ID, CSeq, our Contact when asked, Allow,
    // User-Agent, `extraHeaders`, and Content-Type for a (SDP) body.
    std::string buildResponse(const SIPMessage& request, int code, std::string_view reason, const std::optional<std::string>& toTag = {},
                              std::string_view body = {}, bool includeContact = false,
                              const std::vector<std::string>& extraHeaders = {}) const;
    std::string via(std::string_view branch) const;
    // The From value (without "From: ").
    std::string fromHeader(std::string_view tag) const;
    std::string contactHeader() const;
    static std::vector<std::string> routeHeaders(const std::vector<std::string>& routeSet);
    // The lines a request inside `dialog` starts with: Via with `branch`, Max-Forwards, From,
    // To, Call-ID, CSeq `cseq` `method`, then `extra` and the dialog's Route lines.
    std::vector<std::string> dialogRequestLines(const CallDialog& dialog, std::string_view branch, std::int64_t cseq,
                                                std::string_view method, std::vector<std::string> extra = {}) const;

    static constexpr const char* maxForwardsLine = "Max-Forwards: 70";
    static constexpr const char* allowLine = "Allow: INVITE, ACK, CANCEL, BYE, OPTIONS, INFO, NOTIFY, UPDATE";
    static constexpr const char* userAgentLine = "User-Agent: ReziziRiza/1.0";

    // ---- Dispatch of received messages (SIPClientDispatch.cpp).

    // Requests come only from the registrar's host, responses only from the registrar's
    // address; receive() has checked that before either is called.
    void handleRequest(const SIPMessage& request, const IPv4Address& source);
    void handleResponse(const SIPMessage& response);

    // ---- Dialog slots and endings (SIPClientDialogs.cpp).

    using DialogPtr = std::shared_ptr<CallDialog>;

    // Every assignment of the current call goes through here: it moves the diagnostics along.
    void setCall(DialogPtr dialog);
    static bool matches(DialogPtr dialog, std::string_view callID);
    // Removes the current call: timers, audio and stream stop, it moves to `closing_`, and with
    // `notify` the owner hears `callEnded(reason)`. Sends nothing itself.
    void endCall(std::optional<std::string> reason, bool notify);
    void endWaiting(DialogPtr dialog, bool announced);
    // Empties the waiting slot and cancels the timer that would turn its caller away.
    void clearWaiting();
    void endHeld(DialogPtr dialog, bool notify);
    void endSecondary(DialogPtr dialog);
    // Parks an ended waiting, held or secondary dialog for late messages.
    void retireOther(DialogPtr dialog);
    // Disconnecting: the waiting caller gets 486, the held call a BYE.
    void endWaitingAndHeld(bool sendSignals);
    // A new registration drops every call without sending anything.
    void endDialogsLocally();
    // Unregistering ends every call with its proper signalling first.
    void endDialogsForUnregister();
    // The German text for a failed outgoing call; nothing for 487.
    static std::optional<std::string> reasonText(std::int64_t status, std::string_view phrase);
    // The number events carry: "Unbekannt" for a caller without one.
    static std::string shownNumber(const CallDialog& dialog);

    // ---- Outgoing calls and the requests of a dialog (SIPClientOutgoing.cpp).

    void startOutgoingCall(const std::string& number);
    void sendInvite(CallDialog& dialog, const std::optional<std::string>& authorization);
    // Every response to INVITE on the current call's Call-ID.
    void handleInviteResponse(const SIPMessage& response, DialogPtr dialog);
    void adoptDialogState(const SIPMessage& response, CallDialog& dialog);
    // The URI of the message's Contact, when it has one, becomes the dialog's request URI.
    static void adoptContact(const SIPMessage& message, CallDialog& dialog);
    void sendAck(CallDialog& dialog, std::int64_t cseq);
    // ACK for a final answer of 300 or more, built from the answer itself.
    void sendFailureAck(const SIPMessage& response, const std::optional<std::string>& requestURI, const std::vector<std::string>& routes);
    void sendCancel(const CallDialog& dialog);
    void sendBye(CallDialog& dialog, const std::optional<std::string>& authorization = std::nullopt);
    void hangUpCall();

    // ---- Incoming calls (SIPClientIncoming.cpp).

    void handleIncomingInvite(const SIPMessage& invite, const IPv4Address& source);
    // A ringing dialog for the INVITE, or nothing after answering 488 itself. Throws SIPError
    // when no RTP stream can be opened.
    DialogPtr makeIncomingDialog(const SIPMessage& invite, const IPv4Address& source);
    // A dialog for a caller while a call runs, its media started and 100 Trying sent; nothing
    // after answering 486 (no RTP stream) or 488 itself.
    DialogPtr makeSecondCallerDialog(const SIPMessage& invite, const IPv4Address& source);
    // 200 OK with our SDP answer, resent every 0.5 s until the ACK (at most 8 times).
    void sendAnswer(DialogPtr dialog);
    // A final refusal of the dialog's INVITE (302, 486, 487, …) with `extraHeaders` after our
    // own, kept for late copies of it.
    void refuseInvite(CallDialog& dialog, int code, std::string_view reason, const std::vector<std::string>& extraHeaders = {});
    void answerIncomingCall();
    void rejectIncomingCall();
    void handleAck(const SIPMessage& ack);
    // A copy of an INVITE (or a re-INVITE) for a dialog that has ended.
    void answerInviteOfEndedDialog(const SIPMessage& invite, const IPv4Address& source, const CallDialog& dialog);
    // A copy of a held or secondary dialog's INVITE, or the peer's re-INVITE in it.
    void answerInviteOfOtherDialog(const SIPMessage& invite, const IPv4Address& source, DialogPtr dialog);
    // An INVITE of the busy-announced dialog or of one that has ended, answered there; false
    // when it belongs to neither.
    bool answerInviteOfSecondaryOrEnded(const SIPMessage& invite, const IPv4Address& source, const std::string& callID);
    void sendDigit(char digit);

    // ---- Offer/answer and media (SIPClientMedia.cpp).

    std::string makeSDP(const CallDialog& dialog, bool offer, MediaDirection direction) const;
    // Adopts the peer's SDP (codec, telephone-event type, RTP address); false when unusable.
    bool updateMedia(const SDPInfo& sdp, CallDialog& dialog);
    // Takes the peer's SDP in `body`: its media (updateMedia), the negotiated direction and
    // whether the peer holds. False, with the dialog's directions untouched, when the body
    // holds no usable SDP.
    bool takeRemoteSDP(std::string_view body, CallDialog& dialog);
    // What we may do, given what the peer's SDP allows and what we want.
    static MediaDirection negotiatedDirection(MediaDirection remote, MediaDirection local);
    void applyMediaDirection(CallDialog& dialog);
    // Microphone frames to the dialog's stream, its played-out frames to the speaker.
    void connectEngine(CallDialog& dialog);
    void startAudio(CallDialog& dialog);
    void stopAudio(CallDialog& dialog);
    // The hold pair the owner sees for a dialog.
    static bool heldLocally(const CallDialog& dialog);

    // ---- Hold and the offers inside a call (SIPClientHold.cpp).

    void applyLocalHold(bool on);
    void requestHold(bool on);
    // A hold request deferred while an exchange was open runs once none is.
    void runPendingHold(DialogPtr dialog);
    void sendReinvite(DialogPtr dialog, const std::optional<std::string>& authorization);
    // Every response to our re-INVITE on the current call.
    void handleReinviteResponse(const SIPMessage& response, DialogPtr dialog);
    // After a 491: the same offer again after a random 0.5 to 2.0 s.
    void retryReinviteLater(DialogPtr dialog);
    void reinviteFailed(DialogPtr dialog, const std::string& reason);
    static void finishReinvite(CallDialog& dialog);
    // The peer's re-INVITE (answered with 200, 488, 491 or 500) or UPDATE in a dialog.
    void handleRemoteOffer(const SIPMessage& request, const IPv4Address& source, DialogPtr dialog, bool isUpdate);
    // Call waiting and swapping park a call with the hold music (or silence), unheard.
    void placeOnLocalHold(CallDialog& dialog);
    void releaseLocalHold(CallDialog& dialog);
    // The hold music as a loop with a 1 s pause; none when there is no music and `orSilence`
    // is false.
    std::shared_ptr<LoopPlayer> holdMusicPlayer(bool orSilence) const;

    // ---- Announcements and recorded messages (SIPClientAnnouncements.cpp).

    void answerCallWithAnnouncement(AnnouncementPlan plan);
    void playAnnouncementOnCall(AnnouncementPlan plan);
    void startAnnouncement(AnnouncementPlan plan, DialogPtr dialog);
    void greetingFinished(DialogPtr dialog, const std::shared_ptr<AnnouncementRun>& run);
    // The hang-up delay or the recording limit ran out: BYE, and the dialog ends.
    void endAnnouncedCall(DialogPtr dialog);
    // Takes the run off the dialog, stops its player and limit timer and the recorder's tap;
    // nothing when no announcement runs.
    std::shared_ptr<AnnouncementRun> detachAnnouncement(CallDialog& dialog);
    // Detaches the run and hands a recorded message up as `voicemailRecorded`.
    void deliverRecording(CallDialog& dialog, bool whileBusy);
    // Detaches the run and gives the dialog its normal audio back; a recording is dropped.
    void stopAnnouncement(CallDialog& dialog);
    // A caller while the user is busy, answered on the secondary dialog.
    void startBusyAnnouncement(const SIPMessage& invite, const IPv4Address& source, AnnouncementPlan plan);
    // A caller who cannot reach the user cannot wait for the user either: records instead.
    static AnnouncementPlan withoutRingThrough(AnnouncementPlan plan);

    // ---- Call waiting and swapping (SIPClientWaiting.cpp).

    void startWaitingCall(const SIPMessage& invite, const IPv4Address& source, int seconds);
    void rejectWaitingCall(std::optional<AnnouncementPlan> plan);
    // The waiting caller is answered by `plan` on the secondary dialog.
    void announceToWaiting(DialogPtr dialog, AnnouncementPlan plan);
    void acceptWaitingCall();
    void swapActiveAndHeld();
    // Hands the audio engine from one call's stream to the other's.
    void moveAudio(CallDialog& from, CallDialog& to);
    void resumeHeldAfterActiveEnded(DialogPtr dialog);

    // ---- Redirect and blind transfer (SIPClientTransfer.cpp).

    void redirectIncomingCall(const std::string& number);
    void redirectWaitingCall(const std::string& number);
    // Sends the 302 for a ringing `dialog`; false when there is none or the number is refused.
    bool redirectRinging(const DialogPtr& dialog, const std::string& number);
    std::string redirectContact(const std::string& number) const;
    // The domain of the addresses we hand the router: the account's, or the router's name.
    std::string sipDomain() const;
    void startBlindTransfer(const std::string& number);
    void sendRefer(CallDialog& dialog, const std::optional<std::string>& authorization);
    void handleReferResponse(const SIPMessage& response, DialogPtr dialog);
    void transferFailed(CallDialog& dialog, const std::string& text);
    // A NOTIFY about the running transfer of the current call; false for any other.
    bool handleTransferNotify(const SIPMessage& notify);

    // ---- Registration and digest authentication (SIPClientRegistration.cpp).

    void startRegistration(SIPConfig config);
    void stopRegistration();
    void sendRegister(int expires, const std::optional<std::string>& authorization);
    void handleRegisterResponse(const SIPMessage& response);
    // The complete "Authorization: Digest …" (or "Proxy-Authorization: …" for a 407) line
    // answering `challenge` for `method` and `uri`, or nothing when it cannot be computed.
    std::optional<std::string> authorization(const SIPMessage& challenge, std::string_view method, std::string_view uri);

    // ---- Diagnostics and route arbitration (SIPClientDiagnostics.cpp).

    // Every assignment of the current call sets this: its stream, or null for no call.
    void setDiagnosticsSource(const std::shared_ptr<RTPStream>& stream);
    void beginRoutingArbitration();
    void endRoutingArbitration();

    // ---- Fixed after construction.
    Handler handler_;
    MainThreadHandoff mainThread_;
    std::shared_ptr<QueueFactory> queues_;
    std::shared_ptr<RandomSource> random_;
    std::shared_ptr<AudioRoutingArbiter> arbiter_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<AudioIO> audio_;
    std::function<MicrophoneAuthorization()> microphoneAuthorization_;

    // ---- SIP queue only.
    std::optional<SIPConfig> config_;
    std::unique_ptr<UDPSocket> socket_;
    IPv4Address server_;
    std::string localIP_;
    std::uint16_t localPort_ = 0;
    std::string regCallID_;
    std::string regFromTag_;
    std::int64_t regCSeq_ = 0;
    int regAuthAttempts_ = 0;
    std::shared_ptr<Timer> regTimer_;
    std::shared_ptr<Timer> regTimeout_;
    bool unregistering_ = false;
    bool arbiterActive_ = false;

    // ---- Dialog slots, SIP queue only. A message belongs to a slot's dialog when its
    // Call-ID equals the dialog's exactly.
    DialogPtr call_;             // the call the user sees
    DialogPtr closing_;          // the current call that ended last, for late answers
    DialogPtr secondary_;        // a caller served by the busy announcement
    DialogPtr closingSecondary_; // the waiting, held or secondary dialog that ended last
    DialogPtr waiting_;          // a second caller ringing as call waiting
    std::shared_ptr<Timer> waitingTimer_;
    DialogPtr held_;             // parked on local hold while another call is current

    // ---- planLock_.
    mutable std::mutex planLock_;
    std::optional<AnnouncementPlan> busyPlan_;
    std::optional<std::vector<std::int16_t>> holdMusic_;
    std::optional<int> callWaitingSeconds_;
    bool hdEnabled_ = false;

    // ---- diagnosticsLock_.
    mutable std::mutex diagnosticsLock_;
    struct DiagnosticsSource {
        std::shared_ptr<RTPStream> stream;
        std::string localAddress; // "ip:port" of the stream's socket
    };
    std::optional<DiagnosticsSource> diagnosticsSource_;
    std::string arbiterStatus_ = "AUS";

    // ---- logLock_.
    mutable std::mutex logLock_;
    std::vector<SIPLogEntry> logEntries_;
};

} // namespace rz
