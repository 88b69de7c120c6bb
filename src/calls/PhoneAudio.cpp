// The audio side: the user's audio settings and how they reach the engines, the device
// lists and following device changes during a call, short notices about the audio route,
// the hardware input volume, the microphone and speaker tests, the headset's mute switch,
// the ringtone settings, ringing and previews.

#include "calls/PhoneAudio.h"

#include "calls/AudioSettingsObject.h"
#include "media/MediaTexts.h"
#include "media/audio/AudioIO.h"
#include "media/devices/AudioDeviceWatcher.h"
#include "media/devices/AudioDevices.h"
#include "media/devices/AudioRoutePolicy.h"
#include "platform/audio/AudioBackend.h"
#include "platform/desktop/HeadsetMuteMonitor.h"
#include "platform/desktop/InputMute.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/Preferences.h"
#include "sounds/RingtonePlayer.h"
#include "store/records/RawEnum.h"

#include <QJsonDocument>

namespace rz {

namespace {

// The constructor reads and the setters write under these same keys; a renamed key would lose the
// stored value and bring the default back.
const QString audioSettingsKey = QStringLiteral("audioSettings");
const QString ringtoneKey = QStringLiteral("ringtone");
const QString ringVolumeKey = QStringLiteral("ringVolume");
const QString ringCrescendoKey = QStringLiteral("ringCrescendo");

constexpr std::chrono::milliseconds noticeTime{4000};
// Counted from the latest report, as devicesChanged() restarts the timer each time: reports at 0,
// 500 and 900 ms give one refresh at 2100 ms.
constexpr std::chrono::milliseconds deviceChangeDebounce{1200};
constexpr std::chrono::milliseconds speakerTestTime{4000};
constexpr std::chrono::milliseconds meterTestTime{15000};
constexpr std::chrono::milliseconds loopbackTestTime{8000};
// How long a test engine has to open its microphone and speaker before a failure counts.
constexpr std::chrono::milliseconds testStartCheck{1000};
// When this has passed, only the preview's displayed state is cleared; the timer does not stop the
// ringer.
constexpr std::chrono::milliseconds previewTime{7500};

QString microphoneDeniedText()
{
    return QStringLiteral("Mikrofon-Zugriff ist verweigert. Erlauben unter Einstellungen → Datenschutz → Mikrofon.");
}

// A fallback on either side is reported first and names both devices, because the one the user
// chose is gone. Otherwise a single name is enough when microphone and speaker share it, as with a
// headset.
QString deviceChoiceNotice(const AudioIO::DeviceChoice& choice)
{
    if (choice.inputFallback || choice.outputFallback) {
        return QStringLiteral("Gewähltes Gerät getrennt – Ton läuft jetzt über „") + QString::fromStdString(choice.outputName)
               + QStringLiteral("“, Mikrofon „") + QString::fromStdString(choice.inputName) + QStringLiteral("“");
    }
    if (choice.inputName == choice.outputName)
        return QStringLiteral("Ton auf „") + QString::fromStdString(choice.outputName) + QStringLiteral("“ umgeschaltet");
    return QStringLiteral("Mikrofon: ") + QString::fromStdString(choice.inputName) + QStringLiteral(" · Lautsprecher: ") + QString::fromStdString(choice.outputName);
}

} // namespace

PhoneAudio::PhoneAudio(Owner& owner, Environment environment, QObject* parent)
    : QObject(parent)
    , owner_(owner)
    , env_(std::move(environment))
    , timers_(env_.mainQueue, this)
{
    Preferences& preferences = *env_.preferences;
    // decode() takes JSON text, so the stored object is written out again first. Missing or
    // undecodable settings leave the defaults in place.
    if (auto stored = preferences.objectValue(audioSettingsKey)) {
        const QByteArray text = QJsonDocument(*stored).toJson(QJsonDocument::Compact);
        audioSettings_ = AudioSettings::decode(std::string_view(text.constData(), std::size_t(text.size()))).value_or(AudioSettings());
    }
    // A stored name that matches no known ringtone falls back to softBell.
    if (auto stored = preferences.stringValue(ringtoneKey))
        ringtone_ = fromRawValue<Ringtone>(*stored).value_or(Ringtone::softBell);
    ringVolume_ = preferences.doubleValue(ringVolumeKey).value_or(defaultRingVolume);
    ringCrescendo_ = preferences.boolValue(ringCrescendoKey).value_or(false);
    // Edits made through this object come back into setAudioSettings(), so they are stored and
    // reach the engines the same way as a direct call.
    audioSettingsObject_ = new AudioSettingsObject(audioSettings_, [this](const AudioSettings& changed) { setAudioSettings(changed); }, this);
    // The first call should ring at once, not after the tone is rendered.
    env_.ringer->prepare(ringtone_);
}

PhoneAudio::~PhoneAudio()
{
    // A running test's engine outlives nothing of ours.
    if (testAudio_) {
        // The frame handler goes first, so that no frame is played back while the engine is being
        // stopped.
        testAudio_->setOnFrame({});
        testAudio_->stop();
    }
}

// ---- Audio settings.

void PhoneAudio::setAudioSettings(const AudioSettings& settings)
{
    // Kept for the comparisons below, which decide how strongly a running engine must react.
    const AudioSettings old = audioSettings_;
    audioSettings_ = settings;
    const std::string encoded = settings.encode();
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(encoded));
    // If the encoded text does not parse to an object, the stored settings stay as they were,
    // while the new ones still apply for this run.
    if (json.isObject())
        env_.preferences->setObject(audioSettingsKey, json.object());
    audioSettingsObject_->apply(settings);

    std::shared_ptr<AudioIO> callAudio = owner_.sip().audio();
    // A call's engine and a test's engine get the same treatment; either may be null.
    for (const std::shared_ptr<AudioIO>& engine : {callAudio, testAudio_}) {
        if (!engine)
            continue;
        engine->setSettings(settings);
        // Changing a device means reopening the audio, so the engine restarts. Any other
        // difference, such as a processing option, is applied to the running engine, and equal
        // settings touch neither.
        if (old.inputDeviceID != settings.inputDeviceID || old.outputDeviceUID != settings.outputDeviceUID)
            engine->restartAll();
        else if (old != settings)
            engine->applySettingsChange();
    }
    // The volume belongs to whichever microphone the settings select, so another choice of input
    // means another value to read.
    if (old.inputDeviceID != settings.inputDeviceID)
        emit hardwareInputVolumeChanged();
}

// ---- Devices.

AudioDevices PhoneAudio::devices() const
{
    return AudioDevices(env_.audioBackend->soundServer());
}

void PhoneAudio::startWatchingAudioDevices()
{
    // Safe to call repeatedly: a second watcher would run every refresh twice.
    if (deviceWatcher_)
        return;
    // Fills the lists at once instead of leaving them empty until the first change is reported.
    refreshAudioDevices();
    std::shared_ptr<SerialQueue> main = env_.mainQueue;
    QPointer<PhoneAudio> self(this);
    // Reports are posted to the main queue and may run after this object is gone, hence the
    // QPointer in the callback.
    deviceWatcher_ = std::make_unique<AudioDeviceWatcher>(
        env_.audioBackend->soundServer(), [main](std::function<void()> work) { main->post(std::move(work)); },
        [self] {
            if (self)
                self->devicesChanged();
        });
}

void PhoneAudio::refreshAudioDevices()
{
    const AudioDeviceList list = devices().list();
    // Must be compared before deviceList_ is overwritten on the next line.
    const bool defaultOutputMoved = list.defaultOutputID != deviceList_.defaultOutputID;
    deviceList_ = list;
    setDeviceList(inputDevices_, list.inputs(), &PhoneAudio::inputDevicesChanged);
    const std::vector<AudioDeviceInfo> before = outputDevices_;
    setDeviceList(outputDevices_, list.outputs(), &PhoneAudio::outputDevicesChanged);
    // When the default moves between devices that stay plugged in, the list can be equal and
    // setDeviceList() keeps quiet, yet defaultOutputName() now answers differently. The signal is
    // then sent by hand; if the list did change, it has already gone out.
    if (defaultOutputMoved && before == outputDevices_)
        emit outputDevicesChanged();
    emit hardwareInputVolumeChanged();
}

// Works from the list of the last refreshAudioDevices(), not from a fresh query, so it is empty
// until a refresh has found an output.
std::optional<QString> PhoneAudio::callOutputName() const
{
    const std::optional<AudioDeviceInfo> output = AudioRoutePolicy::preview(audioSettings_, deviceList_).output;
    return output ? std::optional(QString::fromStdString(output->name)) : std::nullopt;
}

std::optional<QString> PhoneAudio::defaultOutputName() const
{
    const std::optional<AudioDeviceInfo> output = deviceList_.defaultOutput();
    return output ? std::optional(QString::fromStdString(output->name)) : std::nullopt;
}

// `changed` is the signal belonging to `field`, which lets inputs and outputs share one check. The
// field is assigned before the signal, so listeners read the new list.
void PhoneAudio::setDeviceList(std::vector<AudioDeviceInfo>& field, std::vector<AudioDeviceInfo> devices,
                                    void (PhoneAudio::*changed)())
{
    if (field == devices)
        return;
    field = std::move(devices);
    emit(this->*changed)();
}

QVariantList PhoneAudio::deviceEntries(const std::vector<AudioDeviceInfo>& devices)
{
    QVariantList entries;
    for (const AudioDeviceInfo& device : devices)
        entries.append(QVariant::fromValue(AudioDeviceEntry(device)));
    return entries;
}

void PhoneAudio::devicesChanged()
{
    // One plug-in reports several changes; the lists and the call follow once per burst.
    GuardedTimers::cancel(deviceChangeTimer_);
    deviceChangeTimer_ = timers_.after(deviceChangeDebounce, [this] {
        deviceChangeTimer_.reset();
        refreshAudioDevices();
        // Only a call over the router runs through our own engine. A notice appears only if the
        // engine reports a new choice of devices.
        if (owner_.mode() == CallMode::sip && !owner_.current().isIdle()) {
            if (const auto& audio = owner_.sip().audio()) {
                if (std::optional<AudioIO::DeviceChoice> choice = audio->followSystemDevices())
                    showAudioNotice(deviceChoiceNotice(*choice));
            }
        }
        // A running test follows the devices as well, but without a notice.
        if (testAudio_)
            testAudio_->followSystemDevices();
    });
}

void PhoneAudio::showAudioNotice(const QString& notice)
{
    setAudioNotice(notice);
    // Without the cancel, the timer of an earlier notice would clear this one too soon.
    GuardedTimers::cancel(noticeTimer_);
    noticeTimer_ = timers_.after(noticeTime, [this] {
        noticeTimer_.reset();
        setAudioNotice(std::nullopt);
    });
}

// ---- Hardware input volume.

std::optional<double> PhoneAudio::hardwareInputVolume() const
{
    // One catalogue serves both steps, so the volume is read from the very device that was picked.
    // Empty when there is no input or it has no hardware volume.
    const AudioDevices catalogue = devices();
    const AudioRoutePolicy::Preview preview = AudioRoutePolicy::preview(audioSettings_, catalogue);
    if (!preview.input || !preview.input->hasHardwareInputVolume)
        return std::nullopt;
    return catalogue.inputVolume(*preview.input);
}

void PhoneAudio::setHardwareInputVolume(double volume)
{
    const AudioDevices catalogue = devices();
    const AudioRoutePolicy::Preview preview = AudioRoutePolicy::preview(audioSettings_, catalogue);
    if (!preview.input || !preview.input->hasHardwareInputVolume)
        return;
    catalogue.setInputVolume(*preview.input, volume);
    // The volume is not kept here; listeners read it back from the device through
    // hardwareInputVolume().
    emit hardwareInputVolumeChanged();
}

// ---- Microphone and speaker tests.

void PhoneAudio::startAudioTest(AudioTestMode mode)
{
    // Ignored while another test runs or a call exists, since a test opens a second engine on the
    // same devices.
    if (audioTest_ != AudioTestMode::none || !owner_.current().isIdle() || mode == AudioTestMode::none)
        return;
    switch (env_.microphone->status()) {
    case MicrophoneAccess::Status::authorized:
        startTestEngine(mode);
        return;
    // The start waits for the user's answer, which can come much later; startTestEngine()
    // therefore checks the conditions again.
    case MicrophoneAccess::Status::notDetermined: {
        QPointer<PhoneAudio> self(this);
        env_.microphone->request([self, mode](bool granted) {
            if (!self)
                return;
            if (granted)
                self->startTestEngine(mode);
            else
                self->owner_.reportError(microphoneDeniedText());
        });
        return;
    }
    case MicrophoneAccess::Status::denied:
    case MicrophoneAccess::Status::restricted:
        owner_.reportError(microphoneDeniedText());
        return;
    }
}

void PhoneAudio::startTestEngine(AudioTestMode mode)
{
    // The answer may come after another test started or a call arrived.
    if (audioTest_ != AudioTestMode::none || !owner_.current().isIdle())
        return;
    std::shared_ptr<AudioIO> engine = AudioIO::create({env_.audioQueues, env_.audioBackend});
    // Set before start(), so the engine opens the chosen devices straight away.
    engine->setSettings(audioSettings_);
    if (mode == AudioTestMode::loopback) {
        // The engine holds this handler; a shared pointer inside it would make the engine keep
        // itself alive.
        std::weak_ptr<AudioIO> weak = engine;
        engine->setOnFrame([weak](AudioIO::Frame frame) {
            if (auto running = weak.lock())
                running->play(frame);
        });
    }
    engine->start();
    testAudio_ = engine;
    setAudioTest(mode);
    GuardedTimers::cancel(testTimer_);
    // The test ends by itself: the meter after 15 s, every other mode after 8 s.
    testTimer_ = timers_.after(mode == AudioTestMode::meter ? meterTestTime : loopbackTestTime, [this] {
        testTimer_.reset();
        stopAudioTest();
    });
    // The engine starts in the background and never fails its start; a test whose
    // microphone (or, for the loopback, speaker) did not start says why and ends, instead of
    // showing a meter that never moves.
    std::weak_ptr<AudioIO> started = engine;
    // This check is not tied to a stored timer, so it may fire after the test was stopped or
    // replaced. Comparing its own engine with testAudio_ keeps it from ending a newer test.
    timers_.after(testStartCheck, [this, started, mode] {
        const std::shared_ptr<AudioIO> running = started.lock();
        if (!running || running != testAudio_)
            return;
        const AudioIO::Stats stats = running->stats();
        if (!stats.lastError)
            return;
        // With an error recorded, a meter test goes on as long as the microphone runs, since it
        // needs no speaker. A loopback test also ends on a speaker error, even when the microphone
        // works.
        const bool speakerFailed = mode == AudioTestMode::loopback && MediaTexts::isSpeakerError(*stats.lastError);
        if (stats.captureRunning && !speakerFailed)
            return;
        stopAudioTest();
        owner_.reportError(QStringLiteral("Audio-Test fehlgeschlagen: ") + QString::fromStdString(*stats.lastError));
    });
}

// Reached from the user, the time limit and the failed start check alike; with no test running it
// merely sets the mode to none again.
void PhoneAudio::stopAudioTest()
{
    GuardedTimers::cancel(testTimer_);
    if (testAudio_) {
        testAudio_->stop();
        testAudio_->setOnFrame({});
        testAudio_.reset();
    }
    setAudioTest(AudioTestMode::none);
}

void PhoneAudio::playSpeakerTest()
{
    const AudioRoutePolicy::Preview preview = AudioRoutePolicy::preview(audioSettings_, devices());
    // Stays empty when no output can be resolved; playTestSound() returns the name shown to the
    // user.
    std::optional<std::string> output;
    if (preview.output)
        output = preview.output->id;
    setSpeakerTestInfo(QStringLiteral("Testton läuft auf: ") + QString::fromStdString(AudioIO::playTestSound(*env_.audioBackend, output)));
    // Pressing again restarts the 4 s, so the earlier timer cannot remove the new text.
    GuardedTimers::cancel(speakerTimer_);
    speakerTimer_ = timers_.after(speakerTestTime, [this] {
        speakerTimer_.reset();
        setSpeakerTestInfo(std::nullopt);
    });
}

// ---- The headset's mute switch.

void PhoneAudio::enableHeadsetMuteGesture()
{
    // Calls in other modes do not record through our engine, so there is nothing here for the
    // switch to mute.
    if (owner_.mode() != CallMode::sip || env_.showcase)
        return;
    QPointer<PhoneAudio> self(this);
    env_.headsetMute->setHandler([self](bool muted) {
        if (self)
            self->applyHeadsetMute(muted);
    });
}

void PhoneAudio::applyHeadsetMute(bool muted)
{
    // Reports outside a connected call, or ones that repeat the current state, change nothing and
    // show no notice.
    if (owner_.current().state.kind() != PhoneCallState::Kind::connected || muted == owner_.current().isMuted)
        return;
    // The switch takes back only a mute it set: a mute of the program's own stays, also
    // when the report of the flag the program just cleared (releaseHeadsetMute) comes
    // after the user muted again in the program.
    if (!muted && !headsetMutedSource_)
        return;
    owner_.headsetMuted(muted);
    // Only our own recording goes silent; the source's flag is the headset's own.
    env_.inputMute->setMuted(muted);
    // Remembers where the mute came from. After a mute by the switch this is true and the switch
    // may undo it; after a mute in the program it is false and an unmute report is ignored.
    headsetMutedSource_ = muted;
    showAudioNotice(muted ? QStringLiteral("Stumm (über Kopfhörer)") : QStringLiteral("Mikrofon wieder an"));
}

void PhoneAudio::releaseHeadsetMute()
{
    // Unmuted in the program while the headset's switch still mutes the microphone: the
    // other side would hear nothing, so the switch's flag goes too.
    if (!headsetMutedSource_)
        return;
    // Cleared before the source's flag, so an unmute report that follows is no longer taken as
    // undoing a headset mute.
    headsetMutedSource_ = false;
    env_.headsetMute->clearSourceMute();
}

// The handler goes first, so no later report can mute again. Our recording is then unmuted, as a
// mute left over here would silence the next recording too.
void PhoneAudio::disableHeadsetMuteGesture()
{
    env_.headsetMute->setHandler({});
    env_.inputMute->setMuted(false);
    headsetMutedSource_ = false;
}

// ---- Ringtones.

void PhoneAudio::setRingtone(Ringtone tone)
{
    // Stored even when the tone is already in use, so that a default the user picks on purpose is
    // written down. Only a real change is announced and prepared.
    env_.preferences->setString(ringtoneKey, rawValue(tone));
    if (tone == ringtone_)
        return;
    ringtone_ = tone;
    emit ringtoneChanged();
    env_.ringer->prepare(tone);
}

void PhoneAudio::setRingVolume(double volume)
{
    // The ringer is not told here; the new volume is handed over with the next play().
    env_.preferences->setDouble(ringVolumeKey, volume);
    assign(ringVolume_, volume, &PhoneAudio::ringVolumeChanged);
}

void PhoneAudio::setRingCrescendo(bool on)
{
    env_.preferences->setBool(ringCrescendoKey, on);
    // Matters for real ringing only, as previewRingtone() plays without the crescendo.
    assign(ringCrescendo_, on, &PhoneAudio::ringCrescendoChanged);
}

void PhoneAudio::startRinging()
{
    // Ends the preview's state and timer as well, so no tone is still marked as previewing while
    // the call rings.
    stopPreview();
    env_.ringer->play(ringtone_, float(ringVolume_), true, ringCrescendo_);
}

void PhoneAudio::stopRinging()
{
    // Ringing and preview share one ringer, so this silences either, and the preview state has to
    // go with it.
    env_.ringer->stop();
    GuardedTimers::cancel(previewTimer_);
    setPreviewingTone(std::nullopt);
}

void PhoneAudio::selectRingtone(Ringtone tone)
{
    // Comes before the idle check: during a call the choice is still saved, just not played.
    setRingtone(tone);
    if (!owner_.current().isIdle())
        return;
    // The running preview stops first, so selecting always plays the chosen tone anew.
    stopPreview();
    previewRingtone(tone);
}

void PhoneAudio::previewRingtone(Ringtone tone)
{
    if (!owner_.current().isIdle())
        return;
    // Asking for the tone already playing acts as a stop button; a different tone replaces the
    // running one.
    if (previewingTone_ == tone) {
        stopPreview();
        return;
    }
    env_.ringer->play(tone, float(ringVolume_), false, false);
    setPreviewingTone(tone);
    GuardedTimers::cancel(previewTimer_);
    previewTimer_ = timers_.after(previewTime, [this, tone] {
        previewTimer_.reset();
        // Compares the tone, so that the state of another preview is left alone.
        if (previewingTone_ == tone)
            setPreviewingTone(std::nullopt);
    });
}

void PhoneAudio::stopPreview()
{
    // Without a preview the ringer is not touched, so this cannot cut off the ringing of a call.
    if (!previewingTone_)
        return;
    env_.ringer->stop();
    GuardedTimers::cancel(previewTimer_);
    setPreviewingTone(std::nullopt);
}

} // namespace rz
