#pragma once

#include "media/sound/AnnouncementPlan.h"
#include "sip/CallDiagnosticsSource.h"
#include "sip/CallDialog.h"
#include "sip/Registration.h"
#include "sip/SIPCore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rz {

class AudioIO;
class UDPSocket;
struct AnnouncementRun;

// The telephone's SIP user agent, one for the life of the process: it registers at the router
// over UDP and reports everything as `SIPEvent`s to one handler on the main thread. All SIP
// state lives on the serial queue "reziziriza.sip", where the public operations post their
// work, the socket delivers and every timer fires. Three locks guard what other threads touch
// (the plan settings here, the diagnostics source, the log), held only for a copy.
//
// Beneath it: SIPCore (timers, identifiers, events, sending, transactions), Registration, a
// CallDialog per call (its requests, offers, hold, transfer) and CallDiagnosticsSource. The
// client keeps the socket, hands what arrives to the registration or to the dialog of its
// Call-ID, decides the slots, and hands the audio engine from call to call (SIPClient*.cpp).
class SIPClient final : public std::enable_shared_from_this<SIPClient>, private CallDialog::Owner {
public:
    using Handler = std::function<void(const SIPEvent&)>;
    using AudioFactory = std::function<std::shared_ptr<AudioIO>()>;

    // What the client gets from outside (tests: virtual time, a seeded random source, a
    // hand-off they drain). Only `mainThread` is required: it runs the handler on the main
    // thread in hand-off order. Without the others: real Asio queues, the system's secure
    // random source and arbiter (none on Linux), no audio engine (also when `makeAudio`,
    // asked once, gives none), and the microphone counts as allowed (no such permission here).
    struct Environment {
        MainThreadHandoff mainThread{};
        std::shared_ptr<QueueFactory> queues{};
        std::shared_ptr<RandomSource> random{};
        std::shared_ptr<AudioRoutingArbiter> arbiter{};
        AudioFactory makeAudio{};
        std::function<MicrophoneAuthorization()> microphoneAuthorization{};
    };

    // `handler` runs on the main thread, never on the SIP queue. Nothing is sent and no socket
    // is opened until registerAccount().
    static std::shared_ptr<SIPClient> create(Handler handler, Environment environment);
    ~SIPClient();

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
    bool hdEnabled() const override;
    void setHDEnabled(bool enabled);

    // The SIP log, any thread: the newest 300 messages, oldest first; cleared by setting an
    // empty list.
    std::vector<SIPLogEntry> logEntries() const { return core_.log.entries(); }
    void setLogEntries(std::vector<SIPLogEntry> entries) { core_.log.setEntries(std::move(entries)); }

    // The current call's media for the diagnostics panels; nothing without a current call.
    std::optional<CallDiagnostics> diagnostics() const { return diagnostics_.snapshot(); }

    // The audio engine that carries every call; may be null (see Environment::makeAudio).
    const std::shared_ptr<AudioIO>& audio() const { return audio_; }

private:
    friend class SIPClientTestPeer;
    using DialogPtr = std::shared_ptr<CallDialog>;

    SIPClient(Handler handler, Environment environment, std::shared_ptr<SerialQueue> queue, std::shared_ptr<AudioIO> audio);
    // Posts `work` to the SIP queue; it runs only while the client still exists. Any thread.
    void perform(std::function<void(SIPClient&)> work);

    // ---- What the dialogs ask of the client (CallDialog::Owner).
    bool isCurrent(const CallDialog& dialog) const override { return call_.get() == &dialog; }
    bool isConnected(const CallDialog& dialog) const override;
    std::shared_ptr<LoopPlayer> holdMusicPlayer(bool orSilence) const override;
    void codecRateChanged(CallDialog& dialog, bool wideband) override;
    void lostByPeer(CallDialog& dialog) override;
    void transferCompleted(CallDialog& dialog) override;

    // ---- Socket and registration (SIPClientTransport.cpp).
    void startRegistration(SIPConfig config);
    void stopRegistration();
    void openSocket(const SIPConfig& config);
    void closeSocket();
    // The signalling socket's handler, one datagram at a time.
    void receive(std::span<const std::uint8_t> datagram, const IPv4Address& from);

    // ---- Dispatch of what arrives (SIPClientDispatch.cpp).
    void handleRequest(const SIPMessage& request, const IPv4Address& source);
    void answerBye(const SIPMessage& request, const IPv4Address& source);
    void answerCancel(const SIPMessage& request, const IPv4Address& source);
    void answerUpdate(const SIPMessage& request, const IPv4Address& source);
    void handleResponse(const SIPMessage& response);
    void handleStrayResponse(const SIPMessage& response);
    void respond(const SIPMessage& request, const IPv4Address& source, int code, std::string_view reason,
                 const std::optional<std::string>& toTag = {}, const std::vector<std::string>& extra = {});

    // ---- Slots and how dialogs leave them (SIPClientDialogs.cpp).
    void setCall(DialogPtr dialog);
    static bool matches(const DialogPtr& dialog, std::string_view callID);
    // A request inside the dialog (RFC 3261 12.2.2): its Call-ID, our tag in To and the
    // peer's tag in From. Anything else about the dialog's Call-ID is no part of it.
    static bool inDialog(const DialogPtr& dialog, const SIPMessage& request);
    // A CANCEL of the dialog's INVITE (RFC 3261 9.2): the INVITE's Call-ID, its top Via
    // branch and its CSeq number.
    static bool cancels(const DialogPtr& dialog, const SIPMessage& cancel);
    void endCall(std::optional<std::string> reason, bool notify);
    void endWaiting(DialogPtr dialog, bool announced);
    void clearWaiting();
    void endHeld(DialogPtr dialog, bool notify);
    void endSecondary(DialogPtr dialog);
    void retireOther(DialogPtr dialog);
    void endWaitingAndHeld(bool sendSignals);
    void endDialogsLocally();
    void endDialogsForUnregister();

    // ---- Calls we place (SIPClientOutgoing.cpp).
    void startOutgoingCall(const std::string& number);
    void handleInviteResponse(const SIPMessage& response, const DialogPtr& dialog);
    void lateInviteSuccess(const SIPMessage& response, const DialogPtr& dialog);
    void hangUpCall();

    // ---- Calls we take (SIPClientIncoming.cpp).
    void handleIncomingInvite(const SIPMessage& invite, const IPv4Address& source);
    bool answerInviteAgain(const SIPMessage& invite, const IPv4Address& source, const std::string& callID);
    void answerReinvite(const SIPMessage& invite, const IPv4Address& source);
    DialogPtr makeSecondCallerDialog(const SIPMessage& invite, const IPv4Address& source);
    void answerIncomingCall();
    void rejectIncomingCall();
    void handleAck(const SIPMessage& ack);

    // ---- The audio engine and hold (SIPClientMedia.cpp).
    // Starts a call's stream, its clocks on the thread that reads the microphone and feeds the
    // speaker.
    void startStream(RTPStream& rtp);
    void startAudio(CallDialog& dialog);
    void stopAudio(CallDialog& dialog);
    void moveAudio(CallDialog& from, CallDialog& to);
    void applyLocalHold(bool on);
    void requestHold(bool on);

    // ---- Announcements and recorded messages (SIPClientAnnouncements.cpp).
    void startAnnouncement(AnnouncementPlan plan, const DialogPtr& dialog, bool recordInstead = false);
    void greetingFinished(const DialogPtr& dialog, const std::shared_ptr<AnnouncementRun>& run);
    void endAnnouncedCall(const DialogPtr& dialog);
    void deliverRecording(CallDialog& dialog, bool whileBusy);
    void startBusyAnnouncement(const SIPMessage& invite, const IPv4Address& source, AnnouncementPlan plan);

    // ---- Call waiting and swapping (SIPClientWaiting.cpp).
    void startWaitingCall(const SIPMessage& invite, const IPv4Address& source, int seconds);
    void rejectWaitingCall(std::optional<AnnouncementPlan> plan);
    void announceToWaiting(DialogPtr dialog, AnnouncementPlan plan);
    void acceptWaitingCall();
    void swapActiveAndHeld();
    void resumeHeldAfterActiveEnded(DialogPtr dialog);

    // ---- Redirect and blind transfer (SIPClientTransfer.cpp).
    bool redirectRinging(const DialogPtr& dialog, const std::string& number);
    void startBlindTransfer(const std::string& number);

    const std::shared_ptr<QueueFactory> queues_;
    const std::shared_ptr<AudioIO> audio_;
    // SIP queue only, apart from the locked parts of the core and the diagnostics.
    SIPCore core_;
    CallDiagnosticsSource diagnostics_;
    std::unique_ptr<UDPSocket> socket_;
    Registration registration_;

    // ---- Dialog slots; a message belongs to a dialog whose Call-ID it carries exactly.
    DialogPtr call_;             // the call the user sees
    DialogPtr closing_;          // the current call that ended last, for late answers
    DialogPtr secondary_;        // a caller served by the busy announcement
    DialogPtr closingSecondary_; // the waiting, held or secondary dialog that ended last
    DialogPtr waiting_;          // a second caller ringing as call waiting
    std::shared_ptr<Timer> waitingTimer_;
    DialogPtr held_;             // parked on local hold while another call is current

    mutable std::mutex planLock_;
    std::optional<AnnouncementPlan> busyPlan_;
    std::optional<std::vector<std::int16_t>> holdMusic_;
    std::optional<int> callWaitingSeconds_;
    bool hdEnabled_ = false;
};

} // namespace rz
