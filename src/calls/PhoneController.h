#pragma once

#include "calls/GuardedTimers.h"
#include "calls/MissedCallNotices.h"
#include "calls/PhoneEnvironment.h"
#include "calls/PhoneFace.h"
#include "platform/desktop/CallNotifier.h"
#include "sip/CallDiagnostics.h"
#include "store/PhoneStore.h"
#include "store/account/SIPAccountObject.h"
#include "store/records/PhoneSection.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>

namespace rz {

struct IncomingCallPlan;
enum class LineUse;

// The one object that runs calls, one instance on the main thread for the life of the
// process; every window reaches it, QML as Phone. It owns the objects of its concerns: the
// calls (CurrentCall, Phone.call), the line at the router (PhoneLine, Phone.line) and the
// audio side (PhoneAudio, Phone.audio), whose values its flat face (PhoneFace) also shows one
// by one. Itself it keeps the mode and the account, carries out what meets an incoming call
// (IncomingCallPlan), leaves each call's history row and notifications, and keeps the
// settings of calls.
//
// Everything from elsewhere reaches the main thread first: the SIP client's events through
// its hand-off (one at a time, in order), wake-ups, network changes and timers. Every delay
// runs on one injected queue (virtual time in tests); a newer delay of one kind cancels the
// older, and a delay that outlives its object does nothing.
//
// Its code by concern: PhoneController.cpp (construction, settings, the store, the SIP
// client, messages), PhoneControllerEvents.cpp (the SIP client's events, waiting and held
// calls, history rows), PhoneControllerCommands.cpp (call commands) and
// PhoneControllerRules.cpp (incoming calls, quick actions, the SIP client's standing plans).
// The base is named with its namespace, so that QML's type registration finds it.
class PhoneController : public rz::PhoneFace, private PhoneLine::Owner, private PhoneAudio::Owner {
    Q_OBJECT
    Q_PROPERTY(rz::CallModeEnum::Value mode READ mode WRITE setMode NOTIFY modeChanged)
    // The line's SIP account, which the store keeps and QML edits field by field; none until
    // the store is attached.
    Q_PROPERTY(rz::SIPAccountObject* account READ accountObject NOTIFY accountChanged)
    // The German text of the last failed operation; "" when there is none.
    Q_PROPERTY(QString lastError READ lastErrorText WRITE setLastErrorText NOTIFY lastErrorChanged)
    // Settings, each stored at once.
    Q_PROPERTY(bool hdEnabled READ hdEnabled WRITE setHDEnabled NOTIFY hdEnabledChanged)
    Q_PROPERTY(bool callWaitingEnabled READ callWaitingEnabled WRITE setCallWaitingEnabled NOTIFY callWaitingEnabledChanged)
    Q_PROPERTY(int callWaitingSeconds READ callWaitingSeconds WRITE setCallWaitingSeconds NOTIFY callWaitingSecondsChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY notificationsEnabledChanged)
    Q_PROPERTY(bool dialLinksImmediately READ dialLinksImmediately WRITE setDialLinksImmediately NOTIFY dialLinksImmediatelyChanged)
    // A section the main window is asked to show (a raw value of the sections: "dial",
    // "history" …), and a number for its dial pad; "" when there is none. The main window
    // takes a request and writes "" back.
    Q_PROPERTY(QString requestedSection READ requestedSectionText WRITE setRequestedSectionText NOTIFY requestedSectionChanged)
    Q_PROPERTY(QString requestedDialNumber READ requestedDialNumberText WRITE setRequestedDialNumberText NOTIFY requestedDialNumberChanged)

public:
    using Environment = PhoneEnvironment;
    // The production environment: Showcase::defaults() and its flag, the Qt main thread, the
    // system clock, a SIP client with the session's PulseAudio, the keychain, the Linux layers.
    static Environment standard();

    // Reads the settings once and sets up the notifications; in the presentation mode the line
    // seems ready. Neither registers nor watches anything yet.
    explicit PhoneController(Environment environment, QObject* parent = nullptr);
    ~PhoneController() override;

    // Follows the store's changes, debounced by 300 ms, with a refresh of the busy plan, and
    // takes the account from it (in the presentation mode it gives it the presentation
    // account first); the same store again does nothing.
    void setStore(PhoneStore* store);
    PhoneStore* store() const { return store_.data(); }
    // Reopens the main window when showMainWindow finds none to bring forward.
    void setOpenMainWindow(std::function<void()> open) { openMainWindow_ = std::move(open); }
    // The line's start-up step, registering and unregistering (PhoneLine).
    Q_INVOKABLE void autoConnectIfNeeded() { line_->autoConnectIfNeeded(); }
    Q_INVOKABLE void connect() { line_->connect(); }
    Q_INVOKABLE void disconnect() { line_->disconnect(); }
    // The SIP client's message log as text for the log panel.
    Q_INVOKABLE QString sipLogText() const;
    // The current call's media, for the diagnostics panels; nothing outside SIP mode or
    // without a call.
    std::optional<CallDiagnostics> diagnostics() const;

    // --- Call commands. None throws or waits; a command in a state it does not apply to does
    // nothing, and a refusal the user must see goes to lastError.

    // A "tel:" or "callto:" link: brings the main window forward and dials the number, or
    // puts it on the dial pad (the setting, a running call, or a router service code in it).
    Q_INVOKABLE void handleOpenURL(const QString& link);
    void handleOpenURL(const QUrl& url) { handleOpenURL(url.toString(QUrl::FullyEncoded)); }
    // Places a call in the current mode (always simulated in the presentation mode).
    Q_INVOKABLE void dial(const QString& number);
    Q_INVOKABLE void answer();
    Q_INVOKABLE void reject();
    Q_INVOKABLE void hangUp() override;
    // The second caller: taken (the current call goes on hold), refused, or swapped with the
    // held call.
    Q_INVOKABLE void acceptWaiting();
    Q_INVOKABLE void rejectWaiting();
    Q_INVOKABLE void swapCalls();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleHold();
    // Restarts the call's audio (after the user changed something the engine missed).
    Q_INVOKABLE void restartAudio();
    // The first character of the text, when it is a key of the keypad.
    Q_INVOKABLE void sendDTMF(const QString& digit);
    // Rings as a caller from the contacts would, without a line (the menu's demo command).
    Q_INVOKABLE void simulateIncomingCall();
    // Brings the main window forward, or reopens it.
    Q_INVOKABLE void showMainWindow();
    // A quick-action button (its id) on the ringing, waiting or connected call; "" when it
    // acted or did not apply, else the German reason it refused.
    Q_INVOKABLE QString runQuickAction(const QString& actionId);
    std::optional<QString> runQuickAction(const QuickAction& action);
    // Turns a stored message (its id) into text, without a notification.
    Q_INVOKABLE void transcribeMessage(const QString& messageId);
    // A new message on one of the router's answering machines; `title` is the caller as the
    // user knows him.
    void notifyBoxMessage(const QString& title, const QString& number, const QString& tamName);

    // --- Published values of its own; the rest are the face's (PhoneFace).
    CallMode mode() const override { return mode_; }
    void setMode(CallMode mode);
    // The store's account; an empty one while no store is attached.
    const SIPAccount& account() const override;
    SIPAccountObject* accountObject() const;
    const Call& current() const override { return PhoneFace::current(); }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    // The views clear the error once shown ("" clears it).
    void setLastErrorText(const QString& text);
    bool hdEnabled() const { return hdEnabled_; }
    void setHDEnabled(bool on);
    bool callWaitingEnabled() const { return callWaitingEnabled_; }
    void setCallWaitingEnabled(bool on);
    int callWaitingSeconds() const { return callWaitingSeconds_; }
    // Stored as given; a value below 1 reaches the SIP client as the default.
    void setCallWaitingSeconds(int seconds);
    bool notificationsEnabled() const { return notificationsEnabled_; }
    void setNotificationsEnabled(bool on);
    bool dialLinksImmediately() const { return dialLinksImmediately_; }
    void setDialLinksImmediately(bool on);
    const std::optional<PhoneSection>& requestedSection() const { return requestedSection_; }
    void setRequestedSection(const std::optional<PhoneSection>& section);
    QString requestedSectionText() const;
    void setRequestedSectionText(const QString& section);
    const std::optional<QString>& requestedDialNumber() const { return requestedDialNumber_; }
    void setRequestedDialNumber(const std::optional<QString>& number);
    QString requestedDialNumberText() const { return requestedDialNumber_.value_or(QString()); }
    void setRequestedDialNumberText(const QString& number);

    // The SIP client, made on first use. The log and diagnostics panels read through it.
    SIPClient& sip() override;

    static constexpr int defaultCallWaitingSeconds = 20;

signals:
    void modeChanged();
    void accountChanged();
    void lastErrorChanged();
    void hdEnabledChanged();
    void callWaitingEnabledChanged();
    void callWaitingSecondsChanged();
    void notificationsEnabledChanged();
    void dialLinksImmediatelyChanged();
    void requestedSectionChanged();
    void requestedDialNumberChanged();

private:
    friend class PhoneControllerTestPeer;
    using Milliseconds = std::chrono::milliseconds;

    // --- Construction, settings and what the line and audio side ask (PhoneController.cpp).
    void loadSettings();
    void giveShowcaseAccount();
    bool accountPasswordInKeychain() const override;
    bool callInProgress() const override { return !current().isIdle(); }
    void reportError(const QString& text) override { setLastError(text); }
    void lineStarting() override;
    void headsetMuted(bool muted) override;
    std::shared_ptr<Timer> after(Milliseconds delay, std::function<void()> work) { return timers_.after(delay, std::move(work)); }
    std::shared_ptr<Timer> repeating(Milliseconds period, std::function<void()> work)
    {
        return timers_.repeating(period, std::move(work));
    }
    static void cancel(std::shared_ptr<Timer>& timer) { GuardedTimers::cancel(timer); }
    TimePoint now() const;
    void storeChanged();
    template <typename T>
    void assign(T& field, const T& value, void (PhoneController::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }
    // The current call with a change made by `edit`.
    template <typename Edit>
    void editCall(Edit edit)
    {
        Call next = current();
        edit(next);
        call_->apply(next);
    }
    void setLastError(const std::optional<QString>& text) { assign(lastError_, text, &PhoneController::lastErrorChanged); }
    void transcribe(const VoiceMessage& message, bool notify);

    // --- SIP events (PhoneControllerEvents.cpp).
    void handle(const SIPEvent& event);
    void incomingCall(const QString& number, const std::optional<QString>& name);
    void callEnded(const std::optional<QString>& reason);
    void announcementPhase(const QString& text);
    void voicemailRecorded(const SIPEvent::VoicemailRecorded& recorded);
    void busyCallHandled(const QString& number, const std::optional<QString>& name);
    void callWaiting(const QString& number, const std::optional<QString>& name);
    void waitingEnded(const QString& number, bool announced);
    void callsSwapped(bool acceptedNew);
    void callConnected();
    void heldEnded();
    void heldResumed();
    void finishCall(CallDirection direction);
    // Puts a call that was waiting or held in the current place (see Call::resumed).
    void makeCurrent(const Call& call, const std::optional<Call>& waiting, const std::optional<Call>& held);
    void stopWaitingTone();
    // Shows an incoming call and runs `present` a turn later, unless the caller is gone by then.
    void presentIncoming(std::function<void()> present);
    void notifyMissed(const QString& title, const QString& number, const QString& caller, const QString& body);
    // A history row at the front of the store's list, written now.
    void addHistoryRow(const QString& number, CallDirection direction, double duration, const std::optional<QString>& note,
                       const QString& memo, std::optional<bool> callbackNeeded);
    // Whether a missed call from the number is to be called back by itself.
    bool autoCallback(const QString& number) const;
    std::optional<QString> contactName(const QString& number) const;
    // The calls' contacts found anew after the contacts changed (name and VIP flag stay).
    void followContacts();

    // --- Call commands (PhoneControllerCommands.cpp).
    // A new current call with its party (the store's contact, looked up here when not given,
    // gives name and VIP flag).
    void beginCall(PhoneCallState state, CallDirection direction, const std::optional<QString>& name);
    void beginCall(PhoneCallState state, CallDirection direction, const std::optional<QString>& name,
                   const std::optional<Contact>& contact);
    void callViaSIP(const QString& number);
    void callViaIPhone(const QString& number);
    void startDemoCall(const QString& number);
    // The number waits on the dial pad instead of being dialled.
    void fillDialPad(const QString& number);
    // Runs `work` once the microphone question is answered (at once when it was before);
    // the answer itself does not matter.
    void afterMicrophoneQuestion(std::function<void()> work);
    void handleNotificationAction(const CallNotifier::Action& action);

    // --- Incoming calls and quick actions (PhoneControllerRules.cpp).
    // What meets a caller now (the number's contact looked up already), judged on the line given.
    IncomingCallPlan planFor(const QString& number, const std::optional<Contact>& contact, LineUse line) const;
    void carryOut(const IncomingCallPlan& plan, const QString& number);
    void refuseBlockedWaiting(const IncomingCallPlan& plan, const QString& number);
    void startNoAnswerTimer(const QString& number, int seconds);
    void refreshBusyPlan();
    void startWaitingTone();
    std::optional<QString> quickActionWhileRinging(const QuickAction& action, const QString& label, const QString& target,
                                                   PhoneStore& store);
    std::optional<QString> quickActionInCall(const QuickAction& action, const QString& label, const QString& target,
                                             PhoneStore& store);
    std::optional<QString> quickActionOnWaiting(const QuickAction& action, const QString& label, const QString& target,
                                                PhoneStore& store);
    // Ends a transfer that never hears of its outcome.
    void watchTransfer();

    Environment env_;
    Preferences& preferences_;
    GuardedTimers timers_;
    MissedCallNotices missed_;
    std::uint64_t incomingCalls_ = 0; // counts the incoming calls begun, for presentIncoming
    CallMode mode_ = CallMode::sip;
    std::optional<QString> lastError_;
    QPointer<PhoneStore> store_;
    QList<QMetaObject::Connection> storeConnections_;
    std::shared_ptr<Timer> storeDebounce_;
    std::shared_ptr<Timer> noAnswerTimer_;
    std::shared_ptr<Timer> transferWatchTimer_;
    std::shared_ptr<Timer> waitingToneTimer_;
    std::shared_ptr<Timer> pendingTimer_; // the demo call's pick-up
    std::optional<QString> refusedWaiting_; // a blocked caller turned away during a call, until the client is done
    bool hdEnabled_ = false;
    bool callWaitingEnabled_ = true;
    int callWaitingSeconds_ = defaultCallWaitingSeconds;
    bool notificationsEnabled_ = true;
    bool dialLinksImmediately_ = false;
    std::function<void()> openMainWindow_;
    std::optional<PhoneSection> requestedSection_;
    std::optional<QString> requestedDialNumber_;
    std::shared_ptr<SIPClient> sip_;
};

} // namespace rz
