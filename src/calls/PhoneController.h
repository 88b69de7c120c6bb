#pragma once

#include "calls/AudioDeviceEntry.h"
#include "calls/AudioTestMode.h"
#include "calls/Call.h"
#include "calls/CurrentCall.h"
#include "calls/GuardedTimers.h"
#include "calls/PhoneLine.h"
#include "calls/RegistrationState.h"
#include "media/sound/AnnouncementAction.h"
#include "media/devices/AudioDeviceList.h"
#include "media/settings/AudioSettings.h"
#include "platform/desktop/CallNotifier.h"
#include "platform/engine/SerialQueue.h"
#include "sip/CallDiagnostics.h"
#include "sip/RegistrationStatus.h"
#include "sip/SIPClient.h"
#include "sounds/Ringtone.h"
#include "store/account/CallMode.h"
#include "store/account/SIPAccount.h"
#include "store/PhoneStore.h"
#include "store/account/SIPAccountObject.h"
#include "store/history/CallDirection.h"
#include "store/messages/VoiceMessage.h"
#include "store/records/PhoneCallState.h"
#include "store/records/PhoneSection.h"
#include "store/records/TimePoint.h"
#include "store/settings/AnnouncementAction.h"
#include "store/settings/QuickAction.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace rz {

class AudioBackend;
class AudioDeviceWatcher;
class AudioDevices;
class AudioIO;
class AudioSettingsObject;
class HeadsetMuteMonitor;
class InputMute;
class MicrophoneAccess;
class NetworkPathMonitor;
class PhoneHandoff;
class Preferences;
class QueueFactory;
class RingtonePlayer;
class SystemSound;
class Transcriber;
class WakeMonitor;
class WindowActivation;

// The one object that runs calls: the call mode, the SIP account and the registration at the
// router, the current call and a waiting and a held one, the rules that meet an incoming
// call, the history row and the notifications each call leaves, the ringtone, and the
// settings of all of it. One instance on the main thread for the life of the process; every
// window reaches it, QML through the properties below.
//
// Everything that comes from elsewhere is handed to the main thread first: the SIP client's
// events through its main-thread hand-off (one at a time, in the order it emitted them),
// wake-ups, network changes and timers. Every delay (reconnection, debounce, notices, the
// knocking tone) runs on one injected queue, the Qt main thread in production and virtual
// time in tests; a newer delay of one kind cancels the older, and a delay that outlives the
// controller does nothing.
//
// The controller owns the objects of its other concerns: the calls (CurrentCall) and the
// line at the router (PhoneLine). Its own code is spread over files by concern:
// PhoneController.cpp (construction, settings, the store, the SIP client's log and
// diagnostics), PhoneControllerEvents.cpp (the SIP client's events, waiting and
// held calls, history rows), PhoneControllerCommands.cpp (call commands),
// PhoneControllerRules.cpp (incoming-call rules, the standing instructions for the SIP
// client, ringing) and PhoneControllerAudio.cpp (notices, ringtone previews, transcription).
class PhoneController : public QObject, private PhoneLine::Owner {
    Q_OBJECT
    Q_PROPERTY(rz::CallModeEnum::Value mode READ mode WRITE setMode NOTIFY modeChanged)
    // The line's SIP account, which the store keeps and QML edits field by field; none until
    // the store is attached.
    Q_PROPERTY(rz::SIPAccountObject* account READ accountObject NOTIFY accountChanged)
    // The line at the router; its registration, password and reconnection values are also
    // read one by one below.
    Q_PROPERTY(rz::PhoneLine* line READ line CONSTANT)
    Q_PROPERTY(rz::RegistrationStateEnum::Value registration READ registrationState NOTIFY registrationChanged)
    Q_PROPERTY(QString registrationMessage READ registrationMessage NOTIFY registrationChanged)
    Q_PROPERTY(bool passwordStored READ passwordStored NOTIFY passwordStoredChanged)
    // The calls as one object: the current call field by field, the waiting and the held one.
    // The flat values below are the same fields, read through it.
    Q_PROPERTY(rz::CurrentCall* call READ call CONSTANT)
    // The current call: its kind and the other party's number ("" while idle).
    Q_PROPERTY(rz::PhoneCallState::Kind state READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(QString stateNumber READ stateNumber NOTIFY stateChanged)
    Q_PROPERTY(bool remoteRinging READ remoteRinging NOTIFY remoteRingingChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool isHeld READ isHeld NOTIFY isHeldChanged)
    Q_PROPERTY(bool holdPending READ holdPending NOTIFY holdPendingChanged)
    Q_PROPERTY(bool remoteHeld READ remoteHeld NOTIFY remoteHeldChanged)
    Q_PROPERTY(QString currentNumber READ currentNumber NOTIFY currentNumberChanged)
    // The contact's or the signalled name; "" when there is none.
    Q_PROPERTY(QString currentName READ currentNameText NOTIFY currentNameChanged)
    // When the call was connected; invalid (and hasStartedAt false) while it rings or dials.
    Q_PROPERTY(QDateTime startedAt READ startedAtDateTime NOTIFY startedAtChanged)
    Q_PROPERTY(bool hasStartedAt READ hasStartedAt NOTIFY startedAtChanged)
    // The German text of the last failed operation; "" when there is none.
    Q_PROPERTY(QString lastError READ lastErrorText WRITE setLastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QString audioNotice READ audioNoticeText NOTIFY audioNoticeChanged)
    Q_PROPERTY(QString announcementStatus READ announcementStatusText NOTIFY announcementStatusChanged)
    Q_PROPERTY(bool hasActiveAnnouncement READ hasActiveAnnouncement NOTIFY activeAnnouncementChanged)
    Q_PROPERTY(rz::AnnouncementActionEnum::Value activeAnnouncement READ activeAnnouncementValue NOTIFY activeAnnouncementChanged)
    Q_PROPERTY(QString announcementReason READ announcementReasonText NOTIFY announcementReasonChanged)
    Q_PROPERTY(QString currentMemo READ currentMemo WRITE setCurrentMemo NOTIFY currentMemoChanged)
    Q_PROPERTY(QString dtmfTyped READ dtmfTyped NOTIFY dtmfTypedChanged)
    Q_PROPERTY(bool transferring READ transferring NOTIFY transferringChanged)
    Q_PROPERTY(bool currentCallbackNeeded READ currentCallbackNeeded WRITE setCurrentCallbackNeeded NOTIFY currentCallbackNeededChanged)
    Q_PROPERTY(bool currentIsVIP READ currentIsVIP NOTIFY currentIsVIPChanged)
    Q_PROPERTY(bool hasWaitingCaller READ hasWaitingCaller NOTIFY waitingCallerChanged)
    Q_PROPERTY(rz::Call waitingCaller READ waitingCallerValue NOTIFY waitingCallerChanged)
    Q_PROPERTY(bool hasHeldCall READ hasHeldCall NOTIFY heldCallChanged)
    Q_PROPERTY(rz::Call heldCall READ heldCallValue NOTIFY heldCallChanged)
    Q_PROPERTY(bool isHDCall READ isHDCall NOTIFY isHDCallChanged)
    // Settings, each stored at once.
    Q_PROPERTY(bool hdEnabled READ hdEnabled WRITE setHDEnabled NOTIFY hdEnabledChanged)
    Q_PROPERTY(bool callWaitingEnabled READ callWaitingEnabled WRITE setCallWaitingEnabled NOTIFY callWaitingEnabledChanged)
    Q_PROPERTY(int callWaitingSeconds READ callWaitingSeconds WRITE setCallWaitingSeconds NOTIFY callWaitingSecondsChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY notificationsEnabledChanged)
    Q_PROPERTY(bool autoReconnect READ autoReconnect WRITE setAutoReconnect NOTIFY autoReconnectChanged)
    Q_PROPERTY(bool dialLinksImmediately READ dialLinksImmediately WRITE setDialLinksImmediately NOTIFY dialLinksImmediatelyChanged)
    Q_PROPERTY(rz::RingtoneEnum::Value ringtone READ ringtone WRITE setRingtone NOTIFY ringtoneChanged)
    Q_PROPERTY(double ringVolume READ ringVolume WRITE setRingVolume NOTIFY ringVolumeChanged)
    Q_PROPERTY(bool ringCrescendo READ ringCrescendo WRITE setRingCrescendo NOTIFY ringCrescendoChanged)
    Q_PROPERTY(bool hasPreviewingTone READ hasPreviewingTone NOTIFY previewingToneChanged)
    Q_PROPERTY(rz::RingtoneEnum::Value previewingTone READ previewingToneValue NOTIFY previewingToneChanged)
    // The user's audio configuration, edited field by field; each change is stored and
    // applied to the call's engine and a running test.
    Q_PROPERTY(rz::AudioSettingsObject* audioSettings READ audioSettingsObject CONSTANT)
    // The microphones and speakers the system offers (AudioDeviceEntry values), kept current
    // by the device watcher and refreshAudioDevices().
    Q_PROPERTY(QVariantList inputDevices READ inputDeviceEntries NOTIFY inputDevicesChanged)
    Q_PROPERTY(QVariantList outputDevices READ outputDeviceEntries NOTIFY outputDevicesChanged)
    // The system volume of the microphone a call would use, 0 to 1, when it has one of its own.
    Q_PROPERTY(bool hasHardwareInputVolume READ hasHardwareInputVolume NOTIFY hardwareInputVolumeChanged)
    Q_PROPERTY(double hardwareInputVolume READ hardwareInputVolumeValue WRITE setHardwareInputVolume NOTIFY hardwareInputVolumeChanged)
    Q_PROPERTY(rz::AudioTestModeEnum::Value audioTest READ audioTest NOTIFY audioTestChanged)
    // "Testton läuft auf: …" for a few seconds after the speaker test; "" otherwise.
    Q_PROPERTY(QString speakerTestInfo READ speakerTestInfoText NOTIFY speakerTestInfoChanged)
    // A section the main window is asked to show (a raw value of the sections: "dial",
    // "history" …), and a number for its dial pad; "" when there is none. The main window
    // takes a request and writes "" back.
    Q_PROPERTY(QString requestedSection READ requestedSectionText WRITE setRequestedSectionText NOTIFY requestedSectionChanged)
    Q_PROPERTY(QString requestedDialNumber READ requestedDialNumberText WRITE setRequestedDialNumberText NOTIFY requestedDialNumberChanged)

public:
    // Makes the SIP client, once, on first use. Its events must reach the handler through the
    // hand-off, which runs them on the main thread in order.
    using SIPClientFactory = std::function<std::shared_ptr<SIPClient>(SIPClient::Handler, MainThreadHandoff)>;

    // Saves the SIP password in the keychain when connecting; answers whether the keychain
    // really holds it now.
    using PasswordSaver = std::function<bool(const QString&)>;

    // Everything the controller takes from outside; standard() gives the production set, tests
    // hand in virtual time, a temporary preference file and the in-memory platform layers.
    struct Environment {
        Environment();
        Environment(Environment&&) noexcept;
        Environment& operator=(Environment&&) noexcept;
        ~Environment();

        Preferences* preferences = nullptr;  // required
        bool showcase = false;               // the presentation mode
        // The main thread as a queue: every delay, and the SIP client's events. Required.
        std::shared_ptr<SerialQueue> mainQueue;
        // The calendar clock of history rows and call times; the system clock when empty.
        std::function<TimePoint()> now;
        SIPClientFactory makeSIPClient;  // required
        PasswordSaver savePassword;      // required
        // The platform layers; each is required.
        std::unique_ptr<CallNotifier> notifier;
        std::unique_ptr<WakeMonitor> wakeMonitor;
        std::unique_ptr<NetworkPathMonitor> networkMonitor;
        std::unique_ptr<MicrophoneAccess> microphone;
        std::unique_ptr<WindowActivation> windows;
        std::unique_ptr<RingtonePlayer> ringer;
        // The knocking of a waiting call ("Tink").
        std::unique_ptr<SystemSound> knock;
        std::unique_ptr<Transcriber> transcriber;
        // The presentation account's password, made anew at every start; never stored.
        std::function<QString()> makeShowcasePassword;
        // The "iPhone" mode's hand-off of a number to the desktop's telephone program.
        std::unique_ptr<PhoneHandoff> phoneHandoff;
        // The program's own microphone mute beside the call's, and the headset's mute switch.
        std::unique_ptr<InputMute> inputMute;
        std::unique_ptr<HeadsetMuteMonitor> headsetMute;
        // The sound server of the device lists, their watcher, the microphone tests and the
        // speaker test; none: the session's PulseAudio. The SIP client's engine comes with
        // the SIP client.
        std::shared_ptr<AudioBackend> audioBackend;
        // Where a test engine's queues come from; none: real queues.
        std::shared_ptr<QueueFactory> audioQueues;
    };

    // The production environment: Showcase::defaults() and its flag, the Qt main thread, the
    // system clock, a SIP client with the session's PulseAudio, the keychain, and the Linux
    // layers.
    static Environment standard();

    // Reads the settings once, sets up the notifications and, in the presentation mode, shows
    // a line that seems ready. Neither registers nor watches anything yet.
    explicit PhoneController(Environment environment, QObject* parent = nullptr);
    ~PhoneController() override;

    // --- Wiring (the application shell, when the main window is first shown).

    // Follows the store's changes, debounced by 300 ms, with a refresh of the busy plan, and
    // takes the account from it (in the presentation mode it gives it the presentation
    // account first); the same store again does nothing.
    void setStore(PhoneStore* store);
    PhoneStore* store() const { return store_.data(); }
    // Reopens the main window when showMainWindow finds none to bring forward.
    void setOpenMainWindow(std::function<void()> open) { openMainWindow_ = std::move(open); }
    // The line's start-up step (PhoneLine::autoConnectIfNeeded).
    Q_INVOKABLE void autoConnectIfNeeded() { line_->autoConnectIfNeeded(); }

    // --- Connection (the line's, see PhoneLine).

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

    // --- Audio.

    // Loads the device lists and follows their changes from now on; once.
    Q_INVOKABLE void startWatchingAudioDevices();
    // Reads the device lists anew.
    Q_INVOKABLE void refreshAudioDevices();
    // A microphone test on an engine of its own, only while idle; it ends by itself (the
    // meter after 15 s, the loopback after 8 s), by stopAudioTest() or by dialling.
    Q_INVOKABLE void startAudioTest(rz::AudioTestModeEnum::Value mode);
    Q_INVOKABLE void stopAudioTest();
    // The chime on the speaker a call would use.
    Q_INVOKABLE void playSpeakerTest();
    // Chooses the ringtone and plays it once (while idle).
    Q_INVOKABLE void selectRingtone(rz::RingtoneEnum::Value tone);
    // Plays the ringtone once while idle; the playing one again stops it.
    Q_INVOKABLE void previewRingtone(rz::RingtoneEnum::Value tone);
    // Turns a stored message (its id) into text, without a notification.
    Q_INVOKABLE void transcribeMessage(const QString& messageId);
    // A new message on one of the router's answering machines; `title` is the caller as the
    // user knows him.
    void notifyBoxMessage(const QString& title, const QString& number, const QString& tamName);
    // Ends a ringtone preview; a ringing call's ringtone is left alone.
    Q_INVOKABLE void stopPreview();

    // --- Published values.

    CallMode mode() const override { return mode_; }
    void setMode(CallMode mode);
    // The store's account; an empty one while no store is attached.
    const SIPAccount& account() const override;
    SIPAccountObject* accountObject() const;
    PhoneLine* line() const { return line_; }
    const RegistrationStatus& registration() const { return line_->registration(); }
    RegistrationStateEnum::Value registrationState() const { return line_->registrationState(); }
    QString registrationMessage() const { return line_->registrationMessage(); }
    bool passwordStored() const { return line_->passwordStored(); }
    // The calls (Phone.call); the current one's fields are also read one by one below.
    CurrentCall* call() const { return call_; }
    const Call& current() const { return call_->value(); }
    const PhoneCallState& state() const { return current().state; }
    PhoneCallState::Kind stateKind() const { return current().state.kind(); }
    QString stateNumber() const { return current().state.number(); }
    bool remoteRinging() const { return current().remoteRinging; }
    bool isMuted() const { return current().isMuted; }
    bool isHeld() const { return current().isHeld; }
    bool holdPending() const { return current().holdPending; }
    bool remoteHeld() const { return current().remoteHeld; }
    const QString& currentNumber() const { return current().number; }
    const std::optional<QString>& currentName() const { return current().name; }
    QString currentNameText() const { return current().nameText(); }
    const std::optional<TimePoint>& startedAt() const { return current().startedAt; }
    QDateTime startedAtDateTime() const { return current().startedAtDateTime(); }
    bool hasStartedAt() const { return current().startedAt.has_value(); }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    // The views clear the error once shown ("" clears it).
    void setLastErrorText(const QString& text);
    const std::optional<QString>& audioNotice() const { return audioNotice_; }
    QString audioNoticeText() const { return audioNotice_.value_or(QString()); }
    const std::optional<QString>& announcementStatus() const { return current().announcementStatus; }
    QString announcementStatusText() const { return call_->announcementStatus(); }
    const std::optional<AnnouncementAction>& activeAnnouncement() const { return current().activeAnnouncement; }
    bool hasActiveAnnouncement() const { return call_->hasActiveAnnouncement(); }
    AnnouncementActionEnum::Value activeAnnouncementValue() const { return call_->activeAnnouncement(); }
    const std::optional<QString>& announcementReason() const { return current().announcementReason; }
    QString announcementReasonText() const { return call_->announcementReason(); }
    const QString& currentMemo() const { return current().memo; }
    void setCurrentMemo(const QString& memo);
    const QString& dtmfTyped() const { return current().dtmfTyped; }
    bool transferring() const { return current().transferring; }
    bool currentCallbackNeeded() const { return current().callbackNeeded; }
    void setCurrentCallbackNeeded(bool needed);
    bool currentIsVIP() const { return current().isVIP; }
    const std::optional<Call>& waitingCaller() const { return call_->waiting(); }
    bool hasWaitingCaller() const { return call_->hasWaiting(); }
    Call waitingCallerValue() const { return call_->waitingValue(); }
    const std::optional<Call>& heldCall() const { return call_->held(); }
    bool hasHeldCall() const { return call_->hasHeld(); }
    Call heldCallValue() const { return call_->heldValue(); }
    bool isHDCall() const { return current().isHD; }
    const AudioSettings& audioSettings() const { return audioSettings_; }
    // Stores the value and applies it: another device restarts the engines, any other change
    // makes them plan again.
    void setAudioSettings(const AudioSettings& settings);
    AudioSettingsObject* audioSettingsObject() const;
    const std::vector<AudioDeviceInfo>& inputDevices() const { return inputDevices_; }
    const std::vector<AudioDeviceInfo>& outputDevices() const { return outputDevices_; }
    QVariantList inputDeviceEntries() const { return deviceEntries(inputDevices_); }
    QVariantList outputDeviceEntries() const { return deviceEntries(outputDevices_); }
    // From the last reading of the devices: the name of the speaker a call would use with the
    // audio settings (the chosen one when it is there, else the system's default), and the
    // system's default speaker; nothing when unknown. A change of either comes with
    // outputDevicesChanged; of the chosen one, with the audio settings' outputDeviceUIDChanged.
    std::optional<QString> callOutputName() const;
    std::optional<QString> defaultOutputName() const;
    // Asks the sound server each time.
    std::optional<double> hardwareInputVolume() const;
    bool hasHardwareInputVolume() const { return hardwareInputVolume().has_value(); }
    double hardwareInputVolumeValue() const { return hardwareInputVolume().value_or(0); }
    // Clamped to 0 to 1; nothing without a volume of the device's own.
    void setHardwareInputVolume(double volume);
    // The device catalogue of the controller's sound server, read anew on each call (the
    // audio panel's defaults and route preview).
    AudioDevices devices() const;
    AudioTestMode audioTest() const { return audioTest_; }
    // The engine of the running microphone test, for the level meter; none without a test.
    const std::shared_ptr<AudioIO>& testAudio() const { return testAudio_; }
    const std::optional<QString>& speakerTestInfo() const { return speakerTestInfo_; }
    QString speakerTestInfoText() const { return speakerTestInfo_.value_or(QString()); }

    bool hdEnabled() const { return hdEnabled_; }
    void setHDEnabled(bool on);
    bool callWaitingEnabled() const { return callWaitingEnabled_; }
    void setCallWaitingEnabled(bool on);
    int callWaitingSeconds() const { return callWaitingSeconds_; }
    // Stored as given; a value below 1 reaches the SIP client as the default.
    void setCallWaitingSeconds(int seconds);
    bool notificationsEnabled() const { return notificationsEnabled_; }
    void setNotificationsEnabled(bool on);
    bool autoReconnect() const { return line_->autoReconnect(); }
    void setAutoReconnect(bool on) { line_->setAutoReconnect(on); }
    bool dialLinksImmediately() const { return dialLinksImmediately_; }
    void setDialLinksImmediately(bool on);
    Ringtone ringtone() const { return ringtone_; }
    // Stores the tone and warms it, so that the next call rings at once.
    void setRingtone(Ringtone tone);
    double ringVolume() const { return ringVolume_; }
    void setRingVolume(double volume);
    bool ringCrescendo() const { return ringCrescendo_; }
    void setRingCrescendo(bool on);
    const std::optional<Ringtone>& previewingTone() const { return previewingTone_; }
    bool hasPreviewingTone() const { return previewingTone_.has_value(); }
    Ringtone previewingToneValue() const { return previewingTone_.value_or(Ringtone::softBell); }
    const std::optional<PhoneSection>& requestedSection() const { return requestedSection_; }
    void setRequestedSection(const std::optional<PhoneSection>& section);
    QString requestedSectionText() const;
    void setRequestedSectionText(const QString& section);
    const std::optional<QString>& requestedDialNumber() const { return requestedDialNumber_; }
    void setRequestedDialNumber(const std::optional<QString>& number);
    QString requestedDialNumberText() const { return requestedDialNumber_.value_or(QString()); }
    void setRequestedDialNumberText(const QString& number);

    // The back-off of the next automatic reconnection, for the diagnostics (and tests).
    double reconnectDelay() const { return line_->reconnectDelay(); }

    // The SIP client, made on first use. The log and diagnostics panels read through it.
    SIPClient& sip() override;

    // The defaults of the settings that have one the views show.
    static constexpr int defaultCallWaitingSeconds = 20;
    static constexpr double defaultRingVolume = 0.9;

signals:
    void modeChanged();
    void accountChanged();
    void registrationChanged();
    void passwordStoredChanged();
    void stateChanged();
    void remoteRingingChanged();
    void isMutedChanged();
    void isHeldChanged();
    void holdPendingChanged();
    void remoteHeldChanged();
    void currentNumberChanged();
    void currentNameChanged();
    void startedAtChanged();
    void lastErrorChanged();
    void audioNoticeChanged();
    void announcementStatusChanged();
    void activeAnnouncementChanged();
    void announcementReasonChanged();
    void currentMemoChanged();
    void dtmfTypedChanged();
    void transferringChanged();
    void currentCallbackNeededChanged();
    void currentIsVIPChanged();
    void waitingCallerChanged();
    void heldCallChanged();
    void isHDCallChanged();
    void hdEnabledChanged();
    void callWaitingEnabledChanged();
    void callWaitingSecondsChanged();
    void notificationsEnabledChanged();
    void autoReconnectChanged();
    void dialLinksImmediatelyChanged();
    void ringtoneChanged();
    void ringVolumeChanged();
    void ringCrescendoChanged();
    void previewingToneChanged();
    void requestedSectionChanged();
    void inputDevicesChanged();
    void outputDevicesChanged();
    void hardwareInputVolumeChanged();
    void audioTestChanged();
    void speakerTestInfoChanged();
    void requestedDialNumberChanged();

private:
    friend class PhoneControllerTestPeer;
    using Milliseconds = std::chrono::milliseconds;

    // --- Construction and settings (PhoneController.cpp).
    void loadSettings();
    void giveShowcaseAccount();
    // What the line asks of the controller.
    bool accountPasswordInKeychain() const override;
    bool callInProgress() const override { return !current().isIdle(); }
    void lineError(const QString& text) override { setLastError(text); }
    void lineStarting() override;
    // Runs `work` on the main queue after `delay`, unless the timer is cancelled first or
    // the controller is gone by then.
    std::shared_ptr<Timer> after(Milliseconds delay, std::function<void()> work) { return timers_.after(delay, std::move(work)); }
    std::shared_ptr<Timer> repeating(Milliseconds period, std::function<void()> work)
    {
        return timers_.repeating(period, std::move(work));
    }
    static void cancel(std::shared_ptr<Timer>& timer) { GuardedTimers::cancel(timer); }
    TimePoint now() const;
    void storeChanged();

    // Setters of published fields: each signals only a real change.
    template <typename T>
    void assign(T& field, const T& value, void (PhoneController::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }
    void forwardCallSignals();
    // The current call with a change made by `edit`.
    template <typename Edit>
    void editCall(Edit edit)
    {
        Call next = current();
        edit(next);
        call_->apply(next);
    }
    void setLastError(const std::optional<QString>& text) { assign(lastError_, text, &PhoneController::lastErrorChanged); }
    void setAudioNotice(const std::optional<QString>& text) { assign(audioNotice_, text, &PhoneController::audioNoticeChanged); }
    void setPreviewingTone(const std::optional<Ringtone>& tone);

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
    // A history row at the front of the store's list, written now.
    void addHistoryRow(const QString& number, CallDirection direction, double duration, const std::optional<QString>& note,
                       const QString& memo, std::optional<bool> callbackNeeded);
    // Whether a missed call from the number is to be called back by itself.
    bool autoCallback(const QString& number) const;
    std::optional<QString> contactName(const QString& number) const;

    // --- Call commands (PhoneControllerCommands.cpp).
    // A new current call with its party (the store's contact gives name and VIP flag).
    void beginCall(PhoneCallState state, CallDirection direction, const std::optional<QString>& name);
    void callViaSIP(const QString& number);
    void callViaIPhone(const QString& number);
    void startDemoCall(const QString& number);
    // The number waits on the dial pad instead of being dialled.
    void fillDialPad(const QString& number);
    void stopRingingAndPreview();
    // Runs `work` once the microphone question is answered (at once when it was before);
    // the answer itself does not matter.
    void afterMicrophoneQuestion(std::function<void()> work);
    void handleNotificationAction(const CallNotifier::Action& action);

    // --- Incoming-call rules and quick actions (PhoneControllerRules.cpp).
    struct TimedPlan {
        AnnouncementPlan plan;
        std::optional<QString> reason;
    };
    void handleIncomingRules(const QString& number);
    void handleBlockedCall(PhoneStore& store);
    std::optional<TimedPlan> timeBasedPlan(PhoneStore& store);
    void refreshBusyPlan();
    void startRinging();
    void startWaitingTone();
    std::optional<QString> quickActionWhileRinging(const QuickAction& action, const QString& label, const QString& target,
                                                   PhoneStore& store);
    std::optional<QString> quickActionInCall(const QuickAction& action, const QString& label, const QString& target,
                                             PhoneStore& store);
    std::optional<QString> quickActionOnWaiting(const QuickAction& action, const QString& label, const QString& target,
                                                PhoneStore& store);
    // Ends a transfer that never hears of its outcome.
    void watchTransfer();

    // --- Audio side (PhoneControllerAudio.cpp).
    void audioDevicesChanged();
    void setDeviceList(std::vector<AudioDeviceInfo>& field, std::vector<AudioDeviceInfo> devices,
                       void (PhoneController::*changed)());
    static QVariantList deviceEntries(const std::vector<AudioDeviceInfo>& devices);
    void startTestEngine(AudioTestMode mode);
    void setAudioTest(AudioTestMode mode) { assign(audioTest_, mode, &PhoneController::audioTestChanged); }
    void setSpeakerTestInfo(const std::optional<QString>& text)
    {
        assign(speakerTestInfo_, text, &PhoneController::speakerTestInfoChanged);
    }
    void showAudioNotice(const QString& text);
    void transcribe(const VoiceMessage& message, bool notify);
    // The headset's mute switch while a SIP call is connected.
    void enableHeadsetMuteGesture();
    void disableHeadsetMuteGesture();
    void applyHeadsetMute(bool muted);
    // Unmuting in the program also clears a mute the headset's switch set during this call.
    void releaseHeadsetMute();

    Environment env_;
    Preferences& preferences_;

    GuardedTimers timers_;
    CallMode mode_ = CallMode::sip;
    PhoneLine* line_ = nullptr; // a child
    std::optional<QString> lastError_;
    AudioSettings audioSettings_;
    AudioSettingsObject* audioSettingsObject_ = nullptr; // a child
    std::vector<AudioDeviceInfo> inputDevices_;
    std::vector<AudioDeviceInfo> outputDevices_;
    AudioDeviceList deviceList_;
    std::unique_ptr<AudioDeviceWatcher> deviceWatcher_;
    std::shared_ptr<Timer> deviceChangeTimer_;
    AudioTestMode audioTest_ = AudioTestMode::none;
    std::shared_ptr<AudioIO> testAudio_;
    std::shared_ptr<Timer> testTimer_;
    std::optional<QString> speakerTestInfo_;
    std::shared_ptr<Timer> speakerTimer_;
    // The headset's switch muted the current call and the source may still carry its flag.
    bool headsetMutedSource_ = false;
    std::optional<QString> audioNotice_;
    std::shared_ptr<Timer> noticeTimer_;
    CurrentCall* call_ = nullptr; // a child
    QPointer<PhoneStore> store_;
    QMetaObject::Connection storeConnection_;
    QMetaObject::Connection accountConnection_;
    std::shared_ptr<Timer> storeDebounce_;
    std::shared_ptr<Timer> noAnswerTimer_;
    std::shared_ptr<Timer> transferWatchTimer_;
    std::shared_ptr<Timer> waitingToneTimer_;
    bool hdEnabled_ = false;
    bool callWaitingEnabled_ = true;
    int callWaitingSeconds_ = defaultCallWaitingSeconds;
    std::function<void()> openMainWindow_;
    bool notificationsEnabled_ = true;
    bool dialLinksImmediately_ = false;
    Ringtone ringtone_ = Ringtone::softBell;
    double ringVolume_ = defaultRingVolume;
    bool ringCrescendo_ = false;
    std::optional<Ringtone> previewingTone_;
    std::shared_ptr<Timer> previewTimer_;
    std::shared_ptr<Timer> pendingTimer_; // the demo call's pick-up
    std::optional<PhoneSection> requestedSection_;
    std::optional<QString> requestedDialNumber_;
    std::shared_ptr<SIPClient> sip_;
};

} // namespace rz
