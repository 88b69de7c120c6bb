#pragma once

#include "calls/AudioDeviceEntry.h"
#include "calls/AudioTestMode.h"
#include "calls/Call.h"
#include "calls/GuardedTimers.h"
#include "media/devices/AudioDeviceList.h"
#include "media/settings/AudioSettings.h"
#include "sip/SIPClient.h"
#include "sounds/Ringtone.h"
#include "store/account/CallMode.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace rz {

class AudioBackend;
class AudioDeviceWatcher;
class AudioDevices;
class AudioIO;
class AudioSettingsObject;
class HeadsetMuteMonitor;
class InputMute;
class MicrophoneAccess;
class Preferences;
class QueueFactory;
class RingtonePlayer;

// The audio side of the phone, kept by the controller (Phone.audio): the user's audio
// settings and how they reach the engines, the device lists and following device changes
// during a call, short notices about the audio route, the hardware input volume, the
// microphone and speaker tests, the headset's mute switch, and the ringtone with its
// settings and previews. What it needs of the phone around it (the mode, the current call,
// the SIP client's engine, where errors go) it asks its Owner.
//   Phone.audio.inputDevices   Phone.audio.audioTest   Phone.audio.previewingTone
class PhoneAudio : public QObject {
    Q_OBJECT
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
    // A short notice about the audio route or devices; "" when there is none.
    Q_PROPERTY(QString audioNotice READ audioNoticeText NOTIFY audioNoticeChanged)
    // The ringtone settings, each stored at once, and the tone whose preview plays.
    Q_PROPERTY(rz::RingtoneEnum::Value ringtone READ ringtone WRITE setRingtone NOTIFY ringtoneChanged)
    Q_PROPERTY(double ringVolume READ ringVolume WRITE setRingVolume NOTIFY ringVolumeChanged)
    Q_PROPERTY(bool ringCrescendo READ ringCrescendo WRITE setRingCrescendo NOTIFY ringCrescendoChanged)
    Q_PROPERTY(bool hasPreviewingTone READ hasPreviewingTone NOTIFY previewingToneChanged)
    Q_PROPERTY(rz::RingtoneEnum::Value previewingTone READ previewingToneValue NOTIFY previewingToneChanged)

public:
    // What the audio side asks of the phone that owns it.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual CallMode mode() const = 0;
        virtual const Call& current() const = 0;
        virtual SIPClient& sip() = 0;
        // A German text the user must see.
        virtual void reportError(const QString& text) = 0;
        // The headset's switch muted or unmuted the connected call.
        virtual void headsetMuted(bool muted) = 0;
    };

    struct Environment {
        Preferences* preferences = nullptr;
        bool showcase = false;
        std::shared_ptr<SerialQueue> mainQueue;
        MicrophoneAccess* microphone = nullptr;
        RingtonePlayer* ringer = nullptr;
        InputMute* inputMute = nullptr;
        HeadsetMuteMonitor* headsetMute = nullptr;
        // The sound server of the device lists, their watcher and the tests.
        std::shared_ptr<AudioBackend> audioBackend;
        // Where a test engine's queues come from; none: real queues.
        std::shared_ptr<QueueFactory> audioQueues;
    };

    // Reads the stored settings once and warms the ringtone, so that the first call rings at once.
    PhoneAudio(Owner& owner, Environment environment, QObject* parent = nullptr);
    ~PhoneAudio() override;

    // --- Settings and devices.
    const AudioSettings& audioSettings() const { return audioSettings_; }
    // Stores the value and applies it: another device restarts the engines, any other change
    // makes them plan again.
    void setAudioSettings(const AudioSettings& settings);
    AudioSettingsObject* audioSettingsObject() const { return audioSettingsObject_; }
    // Loads the device lists and follows their changes from now on; once.
    Q_INVOKABLE void startWatchingAudioDevices();
    // Reads the device lists anew.
    Q_INVOKABLE void refreshAudioDevices();
    // The device watcher reported a change: the lists and the call follow once per burst.
    void devicesChanged();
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
    // The device catalogue of the sound server, read anew on each call (the audio panel's
    // defaults and route preview).
    AudioDevices devices() const;
    // Asks the sound server each time.
    std::optional<double> hardwareInputVolume() const;
    bool hasHardwareInputVolume() const { return hardwareInputVolume().has_value(); }
    double hardwareInputVolumeValue() const { return hardwareInputVolume().value_or(0); }
    // Clamped to 0 to 1; nothing without a volume of the device's own.
    void setHardwareInputVolume(double volume);
    // Shown for a few seconds.
    void showAudioNotice(const QString& text);
    const std::optional<QString>& audioNotice() const { return audioNotice_; }
    QString audioNoticeText() const { return audioNotice_.value_or(QString()); }

    // --- Tests.
    // A microphone test on an engine of its own, only while idle; it ends by itself (the
    // meter after 15 s, the loopback after 8 s), by stopAudioTest() or by dialling.
    Q_INVOKABLE void startAudioTest(rz::AudioTestModeEnum::Value mode);
    Q_INVOKABLE void stopAudioTest();
    // The chime on the speaker a call would use.
    Q_INVOKABLE void playSpeakerTest();
    AudioTestMode audioTest() const { return audioTest_; }
    // The engine of the running microphone test, for the level meter; none without a test.
    const std::shared_ptr<AudioIO>& testAudio() const { return testAudio_; }
    const std::optional<QString>& speakerTestInfo() const { return speakerTestInfo_; }
    QString speakerTestInfoText() const { return speakerTestInfo_.value_or(QString()); }

    // --- The headset's mute switch while a SIP call is connected.
    void enableHeadsetMuteGesture();
    void disableHeadsetMuteGesture();
    // Unmuting in the program also clears a mute the headset's switch set during this call.
    void releaseHeadsetMute();

    // --- Ringtone.
    Ringtone ringtone() const { return ringtone_; }
    // Stores the tone and warms it, so that the next call rings at once.
    void setRingtone(Ringtone tone);
    double ringVolume() const { return ringVolume_; }
    void setRingVolume(double volume);
    bool ringCrescendo() const { return ringCrescendo_; }
    void setRingCrescendo(bool on);
    // Chooses the ringtone and plays it once (while idle).
    Q_INVOKABLE void selectRingtone(rz::RingtoneEnum::Value tone);
    // Plays the ringtone once while idle; the playing one again stops it.
    Q_INVOKABLE void previewRingtone(rz::RingtoneEnum::Value tone);
    // Ends a ringtone preview; a ringing call's ringtone is left alone.
    Q_INVOKABLE void stopPreview();
    const std::optional<Ringtone>& previewingTone() const { return previewingTone_; }
    bool hasPreviewingTone() const { return previewingTone_.has_value(); }
    Ringtone previewingToneValue() const { return previewingTone_.value_or(Ringtone::softBell); }
    // The call rings (a preview stops first); stopRinging() ends the ringtone and any preview.
    void startRinging();
    void stopRinging();

    static constexpr double defaultRingVolume = 0.9;

signals:
    void inputDevicesChanged();
    void outputDevicesChanged();
    void hardwareInputVolumeChanged();
    void audioTestChanged();
    void speakerTestInfoChanged();
    void audioNoticeChanged();
    void ringtoneChanged();
    void ringVolumeChanged();
    void ringCrescendoChanged();
    void previewingToneChanged();

private:
    friend class PhoneControllerTestPeer;

    template <typename T>
    void assign(T& field, const T& value, void (PhoneAudio::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }
    void setDeviceList(std::vector<AudioDeviceInfo>& field, std::vector<AudioDeviceInfo> devices, void (PhoneAudio::*changed)());
    static QVariantList deviceEntries(const std::vector<AudioDeviceInfo>& devices);
    void startTestEngine(AudioTestMode mode);
    void applyHeadsetMute(bool muted);
    void setAudioNotice(const std::optional<QString>& text) { assign(audioNotice_, text, &PhoneAudio::audioNoticeChanged); }
    void setAudioTest(AudioTestMode mode) { assign(audioTest_, mode, &PhoneAudio::audioTestChanged); }
    void setSpeakerTestInfo(const std::optional<QString>& text) { assign(speakerTestInfo_, text, &PhoneAudio::speakerTestInfoChanged); }
    void setPreviewingTone(const std::optional<Ringtone>& tone) { assign(previewingTone_, tone, &PhoneAudio::previewingToneChanged); }

    Owner& owner_;
    Environment env_;
    GuardedTimers timers_;
    AudioSettings audioSettings_;
    AudioSettingsObject* audioSettingsObject_ = nullptr; // a child
    std::vector<AudioDeviceInfo> inputDevices_;
    std::vector<AudioDeviceInfo> outputDevices_;
    AudioDeviceList deviceList_;
    std::unique_ptr<AudioDeviceWatcher> deviceWatcher_;
    std::shared_ptr<Timer> deviceChangeTimer_;
    std::optional<QString> audioNotice_;
    std::shared_ptr<Timer> noticeTimer_;
    AudioTestMode audioTest_ = AudioTestMode::none;
    std::shared_ptr<AudioIO> testAudio_;
    std::shared_ptr<Timer> testTimer_;
    std::optional<QString> speakerTestInfo_;
    std::shared_ptr<Timer> speakerTimer_;
    // The headset's switch muted the current call and the source may still carry its flag.
    bool headsetMutedSource_ = false;
    Ringtone ringtone_ = Ringtone::softBell;
    double ringVolume_ = defaultRingVolume;
    bool ringCrescendo_ = false;
    std::optional<Ringtone> previewingTone_;
    std::shared_ptr<Timer> previewTimer_;
};

} // namespace rz
