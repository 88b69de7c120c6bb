/*
 * Passes reads, writes and commands on to the call, line and audio objects and keeps nothing but
 * the three pointers to them. A setter emits nothing itself: the object behind it decides whether
 * the value changed, and its signal comes back through the connections made in show(). Several
 * values have two getters, a reference or optional for C++ and a plain value for the property
 * system, often with a has-flag beside it. The pointers start as null, so a subclass has to call
 * show() before anything reads a value.
 */
#pragma once

#include "calls/Call.h"
#include "calls/CurrentCall.h"
#include "calls/PhoneAudio.h"
#include "calls/PhoneLine.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace rz {

// The phone's flat face for the views: the values of the current call, the line and the
// audio side one by one, as the views have always read them from Phone (Phone.isMuted,
// Phone.registration, Phone.ringVolume), each read through the object that keeps it and
// announced with that object's own signal. New code reads the objects themselves
// (Phone.call, Phone.line, Phone.audio); PhoneController builds them and is this face.
class PhoneFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::PhoneLine* line READ line CONSTANT)
    Q_PROPERTY(rz::RegistrationStateEnum::Value registration READ registrationState NOTIFY registrationChanged)
    Q_PROPERTY(QString registrationMessage READ registrationMessage NOTIFY registrationChanged)
    Q_PROPERTY(bool passwordStored READ passwordStored NOTIFY passwordStoredChanged)
    Q_PROPERTY(bool autoReconnect READ autoReconnect WRITE setAutoReconnect NOTIFY autoReconnectChanged)
    Q_PROPERTY(rz::CurrentCall* call READ call CONSTANT)
    Q_PROPERTY(rz::PhoneCallState::Kind state READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(QString stateNumber READ stateNumber NOTIFY stateChanged)
    Q_PROPERTY(bool remoteRinging READ remoteRinging NOTIFY remoteRingingChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool isHeld READ isHeld NOTIFY isHeldChanged)
    Q_PROPERTY(bool holdPending READ holdPending NOTIFY holdPendingChanged)
    Q_PROPERTY(bool remoteHeld READ remoteHeld NOTIFY remoteHeldChanged)
    Q_PROPERTY(QString currentNumber READ currentNumber NOTIFY currentNumberChanged)
    Q_PROPERTY(QString currentName READ currentNameText NOTIFY currentNameChanged)
    Q_PROPERTY(QDateTime startedAt READ startedAtDateTime NOTIFY startedAtChanged)
    Q_PROPERTY(bool hasStartedAt READ hasStartedAt NOTIFY startedAtChanged)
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
    Q_PROPERTY(rz::PhoneAudio* audio READ audio CONSTANT)
    Q_PROPERTY(QString audioNotice READ audioNoticeText NOTIFY audioNoticeChanged)
    Q_PROPERTY(rz::RingtoneEnum::Value ringtone READ ringtone WRITE setRingtone NOTIFY ringtoneChanged)
    Q_PROPERTY(double ringVolume READ ringVolume WRITE setRingVolume NOTIFY ringVolumeChanged)
    Q_PROPERTY(bool ringCrescendo READ ringCrescendo WRITE setRingCrescendo NOTIFY ringCrescendoChanged)
    Q_PROPERTY(bool hasPreviewingTone READ hasPreviewingTone NOTIFY previewingToneChanged)
    Q_PROPERTY(rz::RingtoneEnum::Value previewingTone READ previewingToneValue NOTIFY previewingToneChanged)
    Q_PROPERTY(rz::AudioSettingsObject* audioSettings READ audioSettingsObject CONSTANT)
    Q_PROPERTY(QVariantList inputDevices READ inputDeviceEntries NOTIFY inputDevicesChanged)
    Q_PROPERTY(QVariantList outputDevices READ outputDeviceEntries NOTIFY outputDevicesChanged)
    Q_PROPERTY(bool hasHardwareInputVolume READ hasHardwareInputVolume NOTIFY hardwareInputVolumeChanged)
    Q_PROPERTY(double hardwareInputVolume READ hardwareInputVolumeValue WRITE setHardwareInputVolume NOTIFY hardwareInputVolumeChanged)
    Q_PROPERTY(rz::AudioTestModeEnum::Value audioTest READ audioTest NOTIFY audioTestChanged)
    Q_PROPERTY(QString speakerTestInfo READ speakerTestInfoText NOTIFY speakerTestInfoChanged)

public:
    // --- The line (PhoneLine).
    PhoneLine* line() const { return line_; }
    // A reference to the status the line keeps, so its content changes with the next report; copy
    // it to compare an earlier status with a later one.
    const RegistrationStatus& registration() const { return line_->registration(); }
    RegistrationStateEnum::Value registrationState() const { return line_->registrationState(); }
    // Converted from the std::string in the status at each read. It shares registrationChanged
    // with the state, so views refresh both together.
    QString registrationMessage() const { return line_->registrationMessage(); }
    // Worked out in PhoneLine::updatePasswordStored(): an empty account password gives false even
    // when the keychain holds one.
    bool passwordStored() const { return line_->passwordStored(); }
    bool autoReconnect() const { return line_->autoReconnect(); }
    // PhoneLine writes the preference even when the value is the same, but signals only a real
    // change.
    void setAutoReconnect(bool on) { line_->setAutoReconnect(on); }
    // Seconds, already doubled for the failure after the next. From 30, a first retryable failure
    // plans its attempt in 30 s and leaves 60 here; then come 120, 240 and the cap of 300. A
    // successful registration sets it back to 30. Wake-ups and network changes use short delays of
    // their own and leave it alone.
    double reconnectDelay() const { return line_->reconnectDelay(); }

    // --- The calls (CurrentCall).
    CurrentCall* call() const { return call_; }
    // The getters below that return references pass on parts of this Call, so value() has to hand
    // out a reference to a lasting object; with a temporary they would all dangle.
    const Call& current() const { return call_->value(); }
    const PhoneCallState& state() const { return current().state; }
    // PhoneShutdown compares this with idle to decide whether there is a call to hang up.
    PhoneCallState::Kind stateKind() const { return current().state.kind(); }
    // The number carried by the state, which is kept apart from the number field of the call. It
    // is announced by stateChanged, not by currentNumberChanged.
    QString stateNumber() const { return current().state.number(); }
    bool remoteRinging() const { return current().remoteRinging; }
    bool isMuted() const { return current().isMuted; }
    // Hold is spread over three independent flags: this one, holdPending and remoteHeld. Each has
    // its own signal, so a view that combines them must bind to each.
    bool isHeld() const { return current().isHeld; }
    bool holdPending() const { return current().holdPending; }
    bool remoteHeld() const { return current().remoteHeld; }
    const QString& currentNumber() const { return current().number; }
    const std::optional<QString>& currentName() const { return current().name; }
    // The property reads this one because QML cannot read a std::optional; C++ code that must tell
    // a missing name from an empty one uses currentName().
    QString currentNameText() const { return current().nameText(); }
    const std::optional<TimePoint>& startedAt() const { return current().startedAt; }
    QDateTime startedAtDateTime() const { return current().startedAtDateTime(); }
    // Reads the same optional as startedAt() and shares its signal, so a view can check this
    // before it uses the date.
    bool hasStartedAt() const { return current().startedAt.has_value(); }
    const std::optional<QString>& announcementStatus() const { return current().announcementStatus; }
    // Goes through CurrentCall, whose method of this name returns a plain QString, while the field
    // of the same name in Call is an optional.
    QString announcementStatusText() const { return call_->announcementStatus(); }
    const std::optional<AnnouncementAction>& activeAnnouncement() const { return current().activeAnnouncement; }
    bool hasActiveAnnouncement() const { return call_->hasActiveAnnouncement(); }
    // An enum has no spare value for "none" that this class promises, so check
    // hasActiveAnnouncement() first. Both follow activeAnnouncementChanged.
    AnnouncementActionEnum::Value activeAnnouncementValue() const { return call_->activeAnnouncement(); }
    const std::optional<QString>& announcementReason() const { return current().announcementReason; }
    QString announcementReasonText() const { return call_->announcementReason(); }
    const QString& currentMemo() const { return current().memo; }
    // The write goes to CurrentCall and not to the Call, which is const here. Only that way can
    // memoChanged be emitted and reach the views as currentMemoChanged.
    void setCurrentMemo(const QString& memo) { call_->setMemo(memo); }
    const QString& dtmfTyped() const { return current().dtmfTyped; }
    bool transferring() const { return current().transferring; }
    bool currentCallbackNeeded() const { return current().callbackNeeded; }
    // Takes the same way as the memo: through CurrentCall, because changing the field directly
    // would leave the views uninformed.
    void setCurrentCallbackNeeded(bool needed) { call_->setCallbackNeeded(needed); }
    bool currentIsVIP() const { return current().isVIP; }
    // A reference into CurrentCall; copy the Call if it must outlive a change of the waiting
    // caller.
    const std::optional<Call>& waitingCaller() const { return call_->waiting(); }
    bool hasWaitingCaller() const { return call_->hasWaiting(); }
    // By value, so a view gets a snapshot that does not follow later changes and has to be read
    // again after waitingCallerChanged.
    Call waitingCallerValue() const { return call_->waitingValue(); }
    // A second call beside the current one, not the current call on hold; that is isHeld().
    const std::optional<Call>& heldCall() const { return call_->held(); }
    bool hasHeldCall() const { return call_->hasHeld(); }
    Call heldCallValue() const { return call_->heldValue(); }
    bool isHDCall() const { return current().isHD; }

    // --- The audio side (PhoneAudio).
    PhoneAudio* audio() const { return audio_; }
    // For C++ only. The QML property of the same name reads audioSettingsObject() instead, so the
    // two return different types under one name.
    const AudioSettings& audioSettings() const { return audio_->audioSettings(); }
    // Replaces the settings as a whole: to change one field, copy audioSettings(), alter the copy
    // and pass it in, or the other fields are overwritten.
    void setAudioSettings(const AudioSettings& settings) { audio_->setAudioSettings(settings); }
    AudioSettingsObject* audioSettingsObject() const { return audio_->audioSettingsObject(); }
    const std::vector<AudioDeviceInfo>& inputDevices() const { return audio_->inputDevices(); }
    const std::vector<AudioDeviceInfo>& outputDevices() const { return audio_->outputDevices(); }
    // The same devices as inputDevices(), in the form QML can use as a model; C++ code takes the
    // typed vector.
    QVariantList inputDeviceEntries() const { return audio_->inputDeviceEntries(); }
    QVariantList outputDeviceEntries() const { return audio_->outputDeviceEntries(); }
    // Empty when there is no such volume to report, which 0 could not express, as 0 is a volume
    // too.
    std::optional<double> hardwareInputVolume() const { return audio_->hardwareInputVolume(); }
    bool hasHardwareInputVolume() const { return audio_->hasHardwareInputVolume(); }
    double hardwareInputVolumeValue() const { return audio_->hardwareInputVolumeValue(); }
    void setHardwareInputVolume(double volume) { audio_->setHardwareInputVolume(volume); }
    // The property declares rz::AudioTestModeEnum::Value and the code generated by moc assigns
    // this result to it, so AudioTestMode must stay that type or convert to it. The same holds for
    // Ringtone below.
    AudioTestMode audioTest() const { return audio_->audioTest(); }
    // Returns a reference to the shared pointer, which adds no owner; copy the pointer to keep the
    // AudioIO alive beyond the current use.
    const std::shared_ptr<AudioIO>& testAudio() const { return audio_->testAudio(); }
    const std::optional<QString>& speakerTestInfo() const { return audio_->speakerTestInfo(); }
    QString speakerTestInfoText() const { return audio_->speakerTestInfoText(); }
    const std::optional<QString>& audioNotice() const { return audio_->audioNotice(); }
    QString audioNoticeText() const { return audio_->audioNoticeText(); }
    Ringtone ringtone() const { return audio_->ringtone(); }
    // Called when QML assigns the ringtone property. It ends in a different PhoneAudio method than
    // selectRingtone(), so the two must not be swapped without comparing those.
    void setRingtone(Ringtone tone) { audio_->setRingtone(tone); }
    double ringVolume() const { return audio_->ringVolume(); }
    void setRingVolume(double volume) { audio_->setRingVolume(volume); }
    bool ringCrescendo() const { return audio_->ringCrescendo(); }
    void setRingCrescendo(bool on) { audio_->setRingCrescendo(on); }
    const std::optional<Ringtone>& previewingTone() const { return audio_->previewingTone(); }
    bool hasPreviewingTone() const { return audio_->hasPreviewingTone(); }
    // Meaningful only while hasPreviewingTone() is true, as any tone returned here is a valid enum
    // value.
    Ringtone previewingToneValue() const { return audio_->previewingToneValue(); }
    // From here on the methods are commands for QML, hence Q_INVOKABLE; they return nothing.
    Q_INVOKABLE void startWatchingAudioDevices() { audio_->startWatchingAudioDevices(); }
    Q_INVOKABLE void refreshAudioDevices() { audio_->refreshAudioDevices(); }
    // The parameter type is written with its namespace because moc records it as text and the QML
    // engine looks the type up by that name.
    Q_INVOKABLE void startAudioTest(rz::AudioTestModeEnum::Value mode) { audio_->startAudioTest(mode); }
    Q_INVOKABLE void stopAudioTest() { audio_->stopAudioTest(); }
    Q_INVOKABLE void playSpeakerTest() { audio_->playSpeakerTest(); }
    Q_INVOKABLE void selectRingtone(rz::RingtoneEnum::Value tone) { audio_->selectRingtone(tone); }
    Q_INVOKABLE void previewRingtone(rz::RingtoneEnum::Value tone) { audio_->previewRingtone(tone); }
    Q_INVOKABLE void stopPreview() { audio_->stopPreview(); }

signals:
    // Stands for both the state and the message. PhoneShutdown also listens to it on the
    // controller to learn that the line is off; without it, quitting would wait for the full time
    // limit.
    void registrationChanged();
    void passwordStoredChanged();
    void autoReconnectChanged();
    // Covers the kind and the number of the state.
    void stateChanged();
    void remoteRingingChanged();
    void isMutedChanged();
    void isHeldChanged();
    void holdPendingChanged();
    void remoteHeldChanged();
    void currentNumberChanged();
    void currentNameChanged();
    // Covers the date and hasStartedAt, so both bindings are evaluated again together.
    void startedAtChanged();
    void announcementStatusChanged();
    // Serves the flag and the value alike, as do the signals for the waiting caller, the held
    // call, the previewed tone and the hardware volume.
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
    void audioNoticeChanged();
    void ringtoneChanged();
    void ringVolumeChanged();
    void ringCrescendoChanged();
    void previewingToneChanged();
    void inputDevicesChanged();
    void outputDevicesChanged();
    void hardwareInputVolumeChanged();
    void audioTestChanged();
    void speakerTestInfoChanged();

protected:
    // Protected, so that only a subclass can create a face; it takes no objects because a subclass
    // can build them as its own children only after this base exists.
    explicit PhoneFace(QObject* parent) : QObject(parent) {}
    // The objects are the controller's children; each of their signals is forwarded to the
    // flat value's own.
    void show(CurrentCall* call, PhoneLine* line, PhoneAudio* audio);

    // Plain pointers that own nothing: they stay null until show() and must not be used once the
    // objects are destroyed.
    CurrentCall* call_ = nullptr;
    PhoneLine* line_ = nullptr;
    PhoneAudio* audio_ = nullptr;
};

} // namespace rz
