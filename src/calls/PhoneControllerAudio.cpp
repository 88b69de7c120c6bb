// The audio side: the user's audio settings and how they reach the engines, the device
// lists and following device changes during a call, short notices about the audio route,
// the hardware input volume, the microphone and speaker tests, the headset's mute switch,
// the ringtone settings and previews, and handing recorded messages to the transcriber and
// router messages to the notifier.

#include "calls/PhoneController.h"

#include "calls/AudioSettingsObject.h"
#include "media/MediaTexts.h"
#include "media/audio/AudioIO.h"
#include "media/devices/AudioDeviceWatcher.h"
#include "media/devices/AudioDevices.h"
#include "media/devices/AudioRoutePolicy.h"
#include "platform/audio/AudioBackend.h"
#include "platform/desktop/CallNotifier.h"
#include "platform/desktop/HeadsetMuteMonitor.h"
#include "platform/desktop/InputMute.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/Preferences.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/Transcriber.h"
#include "store/PhoneStore.h"
#include "store/records/FormatDuration.h"

#include <QJsonDocument>

namespace rz {

namespace {

const QString audioSettingsKey = QStringLiteral("audioSettings");

// Counted from the newest notice, since showAudioNotice starts the wait again each time.
constexpr std::chrono::milliseconds noticeTime{4000};
// Counted from the last report of a burst: reports at 0, 400 and 900 ms lead to one refresh at
// 2100 ms.
constexpr std::chrono::milliseconds deviceChangeDebounce{1200};
constexpr std::chrono::milliseconds speakerTestTime{4000};
constexpr std::chrono::milliseconds meterTestTime{15000};
constexpr std::chrono::milliseconds loopbackTestTime{8000};
// How long a test engine has to open its microphone and speaker before a failure counts.
constexpr std::chrono::milliseconds testStartCheck{1000};
// After this time the tone no longer counts as previewed, so choosing it again plays it instead of
// stopping it.
constexpr std::chrono::milliseconds previewTime{7500};
// Longer transcripts are cut in the notification; the messages page shows them whole.
constexpr int notifiedTranscriptLength = 180;

// Reads the bytes as UTF-8, which keeps umlauts in device names and error texts intact.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

QString microphoneDeniedText()
{
    return QStringLiteral("Mikrofon-Zugriff ist verweigert. Erlauben unter Einstellungen → Datenschutz → Mikrofon.");
}

// A fallback on either side takes precedence and names both devices, since the user's own choice
// is no longer what runs. Otherwise input "Headset" and output "Headset" give the short text with
// one name, while "Webcam" and "Headset" give the text with two.
QString deviceChoiceNotice(const AudioIO::DeviceChoice& choice)
{
    if (choice.inputFallback || choice.outputFallback) {
        return QStringLiteral("Gewähltes Gerät getrennt – Ton läuft jetzt über „") + text(choice.outputName)
               + QStringLiteral("“, Mikrofon „") + text(choice.inputName) + QStringLiteral("“");
    }
    // Compares names, not ids: a headset that shows up as separate input and output devices under
    // one name is announced once.
    if (choice.inputName == choice.outputName)
        return QStringLiteral("Ton auf „") + text(choice.outputName) + QStringLiteral("“ umgeschaltet");
    return QStringLiteral("Mikrofon: ") + text(choice.inputName) + QStringLiteral(" · Lautsprecher: ") + text(choice.outputName);
}

// The body says something useful in either case: the transcript in quotes after the title, or
// title and duration when there is no text.
QString transcriptBody(const VoiceMessage& message, const std::optional<QString>& transcript)
{
    if (!transcript)
        return message.title() + QStringLiteral(" · ") + formatDuration(message.duration);
    QString shown = *transcript;
    // Counted in UTF-16 units. A transcript of 200 units is shown as its first 180 plus the
    // ellipsis, or its first 179 when unit 180 is the first half of a surrogate pair; one of
    // exactly 180 stays whole.
    if (shown.size() > notifiedTranscriptLength) {
        qsizetype cut = notifiedTranscriptLength;
        // Never half a character outside the basic plane.
        if (shown[cut - 1].isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QStringLiteral(" …");
    }
    return message.title() + QStringLiteral(": „") + shown + QStringLiteral("“");
}

} // namespace

// ---- Audio settings.

void PhoneController::setAudioSettings(const AudioSettings& settings)
{
    // Copied before the field is overwritten, because the comparisons further down decide between
    // restarting an engine, adjusting it and leaving it alone.
    const AudioSettings old = audioSettings_;
    audioSettings_ = settings;
    const std::string encoded = settings.encode();
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(encoded));
    // The preferences take a JSON object, so the encoded text is parsed again first. If it were no
    // object, nothing would be stored, yet the settings would still apply for this run.
    if (json.isObject())
        preferences_.setObject(audioSettingsKey, json.object());
    audioSettingsObject_->apply(settings);

    // Asking for the audio makes the SIP client if there is none yet. The result may be null, as
    // may the test engine, hence the check in the loop.
    std::shared_ptr<AudioIO> callAudio = sip().audio();
    for (const std::shared_ptr<AudioIO>& engine : {callAudio, testAudio_}) {
        if (!engine)
            continue;
        // The new values go in before the restart or the adjustment, so that both work with them.
        // Another input or output device needs the full restart; a change of anything else is
        // applied to the running engine, and equal settings cause neither.
        engine->setSettings(settings);
        if (old.inputDeviceID != settings.inputDeviceID || old.outputDeviceUID != settings.outputDeviceUID)
            engine->restartAll();
        else if (old != settings)
            engine->applySettingsChange();
    }
    // The volume shown is that of the chosen input device, so another input means another value,
    // or none, even though nobody moved the slider.
    if (old.inputDeviceID != settings.inputDeviceID)
        emit hardwareInputVolumeChanged();
}

AudioSettingsObject* PhoneController::audioSettingsObject() const
{
    return audioSettingsObject_;
}

// ---- Devices.

AudioDevices PhoneController::devices() const
{
    return AudioDevices(env_.audioBackend->soundServer());
}

void PhoneController::startWatchingAudioDevices()
{
    // A second call keeps the existing watcher, so a change is not reported twice.
    if (deviceWatcher_)
        return;
    // Fills the lists once by hand, because the watcher's callback only runs on later changes.
    refreshAudioDevices();
    std::shared_ptr<SerialQueue> main = env_.mainQueue;
    QPointer<PhoneController> self(this);
    // The watcher gets the main queue to post through, held by shared pointer so that it outlives
    // this object if need be. Posted work can run after the controller is gone, which the guarded
    // pointer catches.
    deviceWatcher_ = std::make_unique<AudioDeviceWatcher>(
        env_.audioBackend->soundServer(), [main](std::function<void()> work) { main->post(std::move(work)); },
        [self] {
            if (self)
                self->audioDevicesChanged();
        });
}

void PhoneController::refreshAudioDevices()
{
    const AudioDeviceList list = devices().list();
    // Must be compared before deviceList_ takes the new list.
    const bool defaultOutputMoved = list.defaultOutputID != deviceList_.defaultOutputID;
    deviceList_ = list;
    setDeviceList(inputDevices_, list.inputs(), &PhoneController::inputDevicesChanged);
    // Kept to tell whether setDeviceList has already signalled. When only the default output
    // moves, the devices stay equal and it stays silent, although defaultOutputName() now answers
    // differently; the signal is then sent here, and thus once in either case.
    const std::vector<AudioDeviceInfo> before = outputDevices_;
    setDeviceList(outputDevices_, list.outputs(), &PhoneController::outputDevicesChanged);
    if (defaultOutputMoved && before == outputDevices_)
        emit outputDevicesChanged();
    emit hardwareInputVolumeChanged();
}

std::optional<QString> PhoneController::callOutputName() const
{
    // Works on the list of the last refresh, so the name agrees with the device lists shown,
    // unlike the volume methods, which ask the sound server afresh.
    const std::optional<AudioDeviceInfo> output = AudioRoutePolicy::preview(audioSettings_, deviceList_).output;
    return output ? std::optional(QString::fromStdString(output->name)) : std::nullopt;
}

std::optional<QString> PhoneController::defaultOutputName() const
{
    const std::optional<AudioDeviceInfo> output = deviceList_.defaultOutput();
    return output ? std::optional(QString::fromStdString(output->name)) : std::nullopt;
}

void PhoneController::setDeviceList(std::vector<AudioDeviceInfo>& field, std::vector<AudioDeviceInfo> devices,
                                    void (PhoneController::*changed)())
{
    // An unchanged list sends no signal, so the views keep their entries.
    if (field == devices)
        return;
    field = std::move(devices);
    emit(this->*changed)();
}

QVariantList PhoneController::deviceEntries(const std::vector<AudioDeviceInfo>& devices)
{
    QVariantList entries;
    for (const AudioDeviceInfo& device : devices)
        entries.append(QVariant::fromValue(AudioDeviceEntry(device)));
    return entries;
}

void PhoneController::audioDevicesChanged()
{
    // One plug-in reports several changes; the lists and the call follow once per burst.
    cancel(deviceChangeTimer_);
    deviceChangeTimer_ = after(deviceChangeDebounce, [this] {
        deviceChangeTimer_.reset();
        refreshAudioDevices();
        // Only a call in SIP mode has audio here that must follow. A notice appears only when the
        // engine reports a new choice of devices.
        if (mode_ == CallMode::sip && !current().isIdle()) {
            if (const auto& audio = sip().audio()) {
                if (std::optional<AudioIO::DeviceChoice> choice = audio->followSystemDevices())
                    showAudioNotice(deviceChoiceNotice(*choice));
            }
        }
        // A running test follows the devices as well, but without a notice.
        if (testAudio_)
            testAudio_->followSystemDevices();
    });
}

void PhoneController::showAudioNotice(const QString& notice)
{
    setAudioNotice(notice);
    // Without this the older notice's timer would clear the newer one early: with notices at 0 and
    // 3 s, the second would vanish at 4 s instead of 7 s.
    cancel(noticeTimer_);
    noticeTimer_ = after(noticeTime, [this] {
        noticeTimer_.reset();
        setAudioNotice(std::nullopt);
    });
}

// ---- Hardware input volume.

std::optional<double> PhoneController::hardwareInputVolume() const
{
    // One catalogue serves both the choice of device and the reading, so both refer to the same
    // devices.
    const AudioDevices catalogue = devices();
    const AudioRoutePolicy::Preview preview = AudioRoutePolicy::preview(audioSettings_, catalogue);
    if (!preview.input || !preview.input->hasHardwareInputVolume)
        return std::nullopt;
    return catalogue.inputVolume(*preview.input);
}

void PhoneController::setHardwareInputVolume(double volume)
{
    const AudioDevices catalogue = devices();
    const AudioRoutePolicy::Preview preview = AudioRoutePolicy::preview(audioSettings_, catalogue);
    if (!preview.input || !preview.input->hasHardwareInputVolume)
        return;
    catalogue.setInputVolume(*preview.input, volume);
    // Sent after the write; readers then fetch the volume from the device again rather than the
    // value asked for.
    emit hardwareInputVolumeChanged();
}

// ---- Microphone and speaker tests.

void PhoneController::startAudioTest(AudioTestMode mode)
{
    // One test at a time, and none beside a call, which needs the microphone and speaker itself.
    if (audioTest_ != AudioTestMode::none || !current().isIdle() || mode == AudioTestMode::none)
        return;
    switch (env_.microphone->status()) {
    case MicrophoneAccess::Status::authorized:
        startTestEngine(mode);
        return;
    case MicrophoneAccess::Status::notDetermined: {
        QPointer<PhoneController> self(this);
        // The user may take any time to answer, so the controller may be gone by then, and
        // startTestEngine checks test and call once more.
        env_.microphone->request([self, mode](bool granted) {
            if (!self)
                return;
            if (granted)
                self->startTestEngine(mode);
            else
                self->setLastError(microphoneDeniedText());
        });
        return;
    }
    case MicrophoneAccess::Status::denied:
    case MicrophoneAccess::Status::restricted:
        setLastError(microphoneDeniedText());
        return;
    }
}

void PhoneController::startTestEngine(AudioTestMode mode)
{
    // The answer may come after another test started or a call arrived.
    if (audioTest_ != AudioTestMode::none || !current().isIdle())
        return;
    std::shared_ptr<AudioIO> engine = AudioIO::create({env_.audioQueues, env_.audioBackend});
    engine->setSettings(audioSettings_);
    if (mode == AudioTestMode::loopback) {
        // The engine keeps this callback, so a strong pointer in it would make the engine own
        // itself and never be freed.
        std::weak_ptr<AudioIO> weak = engine;
        engine->setOnFrame([weak](AudioIO::Frame frame) {
            if (auto running = weak.lock())
                running->play(frame);
        });
    }
    engine->start();
    testAudio_ = engine;
    setAudioTest(mode);
    cancel(testTimer_);
    testTimer_ = after(mode == AudioTestMode::meter ? meterTestTime : loopbackTestTime, [this] {
        testTimer_.reset();
        stopAudioTest();
    });
    // The engine starts in the background and never fails its start; a test whose
    // microphone (or, for the loopback, speaker) did not start says why and ends, instead of
    // showing a meter that never moves.
    std::weak_ptr<AudioIO> started = engine;
    // This timer is not kept and cannot be cancelled. It recognises its own engine instead: if the
    // test has ended or another has begun within the second, the pointers differ and nothing
    // happens.
    after(testStartCheck, [this, started, mode] {
        const std::shared_ptr<AudioIO> running = started.lock();
        if (!running || running != testAudio_)
            return;
        const AudioIO::Stats stats = running->stats();
        if (!stats.lastError)
            return;
        // A speaker error ends only the loopback. With the microphone running and the speaker
        // failed, the meter goes on, since it needs no output.
        const bool speakerFailed = mode == AudioTestMode::loopback && MediaTexts::isSpeakerError(*stats.lastError);
        if (stats.captureRunning && !speakerFailed)
            return;
        stopAudioTest();
        setLastError(QStringLiteral("Audio-Test fehlgeschlagen: ") + text(*stats.lastError));
    });
}

void PhoneController::stopAudioTest()
{
    // Cancelled first, or the timer of a test stopped by hand after 5 s would cut short the next
    // one.
    cancel(testTimer_);
    if (testAudio_) {
        testAudio_->stop();
        testAudio_->setOnFrame({});
        testAudio_.reset();
    }
    setAudioTest(AudioTestMode::none);
}

void PhoneController::playSpeakerTest()
{
    const AudioRoutePolicy::Preview preview = AudioRoutePolicy::preview(audioSettings_, devices());
    std::optional<std::string> output;
    if (preview.output)
        output = preview.output->id;
    setSpeakerTestInfo(QStringLiteral("Testton läuft auf: ") + text(AudioIO::playTestSound(*env_.audioBackend, output)));
    cancel(speakerTimer_);
    speakerTimer_ = after(speakerTestTime, [this] {
        speakerTimer_.reset();
        setSpeakerTestInfo(std::nullopt);
    });
}

// ---- The headset's mute switch.

void PhoneController::enableHeadsetMuteGesture()
{
    if (mode_ != CallMode::sip || env_.showcase)
        return;
    QPointer<PhoneController> self(this);
    env_.headsetMute->setHandler([self](bool muted) {
        if (self)
            self->applyHeadsetMute(muted);
    });
}

void PhoneController::applyHeadsetMute(bool muted)
{
    // Outside a connected call there is nothing to mute, and a report that matches the present
    // state needs no work or notice.
    if (stateKind() != PhoneCallState::Kind::connected || muted == isMuted())
        return;
    // The switch takes back only a mute it set: a mute of the program's own stays, also
    // when the report of the flag the program just cleared (releaseHeadsetMute) comes
    // after the user muted again in the program.
    if (!muted && !headsetMutedSource_)
        return;
    editCall([&](Call& c) { c.isMuted = muted; });
    if (const auto& audio = sip().audio())
        audio->setInputMuted(muted);
    // Only our own recording goes silent; the source's flag is the headset's own.
    env_.inputMute->setMuted(muted);
    // Remembers who muted: true lets the switch's later "unmuted" report through, while after an
    // unmute a further one is dropped.
    headsetMutedSource_ = muted;
    showAudioNotice(muted ? QStringLiteral("Stumm (über Kopfhörer)") : QStringLiteral("Mikrofon wieder an"));
}

void PhoneController::releaseHeadsetMute()
{
    // Unmuted in the program while the headset's switch still mutes the microphone: the
    // other side would hear nothing, so the switch's flag goes too.
    if (!headsetMutedSource_)
        return;
    // Cleared before the switch is told, so that the "unmuted" report this causes cannot lift a
    // newer mute of the program.
    headsetMutedSource_ = false;
    env_.headsetMute->clearSourceMute();
}

void PhoneController::disableHeadsetMuteGesture()
{
    // The handler goes first, so no report can mute the recording again after it is opened here.
    // The headset's own flag stays as it is.
    env_.headsetMute->setHandler({});
    env_.inputMute->setMuted(false);
    headsetMutedSource_ = false;
}

// ---- Ringtones.

void PhoneController::selectRingtone(Ringtone tone)
{
    // The choice is kept even during a call; only the preview is left out then.
    setRingtone(tone);
    if (!current().isIdle())
        return;
    // The running preview stops first, so selecting always plays the chosen tone anew.
    stopPreview();
    previewRingtone(tone);
}

void PhoneController::previewRingtone(Ringtone tone)
{
    if (!current().isIdle())
        return;
    // The same tone again works as a stop button; another tone replaces the running one and
    // restarts the time.
    if (previewingTone_ == tone) {
        stopPreview();
        return;
    }
    env_.ringer->play(tone, float(ringVolume_), false, false);
    setPreviewingTone(tone);
    cancel(previewTimer_);
    previewTimer_ = after(previewTime, [this, tone] {
        previewTimer_.reset();
        // Clears the mark only while it still belongs to this timer's tone.
        if (previewingTone_ == tone)
            setPreviewingTone(std::nullopt);
    });
}

void PhoneController::stopPreview()
{
    // With no preview marked the ringer is left alone, whatever else it may be playing.
    if (!previewingTone_)
        return;
    env_.ringer->stop();
    cancel(previewTimer_);
    setPreviewingTone(std::nullopt);
}

// ---- Messages.

void PhoneController::transcribe(const VoiceMessage& message, bool notify)
{
    PhoneStore* store = store_.data();
    if (!store)
        return;
    QPointer<PhoneController> self(this);
    QPointer<PhoneStore> storeGuard(store);
    // Runs when the transcriber is done, possibly much later, so it carries its own copy of the
    // message and checks that controller and store still exist. Whether notifications are on is
    // read then, not at the start.
    auto answered = [self, storeGuard, message, notify](std::optional<QString> transcript) {
        if (!self || !storeGuard)
            return;
        // Stored also when there is no transcript, so that a failed attempt reaches the store as
        // well.
        storeGuard->setTranscript(message.id, transcript);
        if (notify && self->notificationsEnabled_)
            self->env_.notifier->showMessage(QStringLiteral("Neue Nachricht"), message.number, transcriptBody(message, transcript));
    };
    std::optional<QUrl> file = store->url(message);
    if (!file) {
        // A stored file name that points outside the messages folder: nothing to read.
        answered(std::nullopt);
        return;
    }
    // Marked before the hand-over, so that the answer, however soon, comes after the mark.
    store->setTranscribing(message.id, true);
    env_.transcriber->transcribe(file->toLocalFile().toStdString(), std::move(answered));
}

void PhoneController::transcribeMessage(const QString& messageId)
{
    PhoneStore* store = store_.data();
    if (!store)
        return;
    // Text that is no valid id becomes the null id; an id that no stored message has does nothing.
    const QUuid id(messageId);
    for (const VoiceMessage& message : store->voiceMessages()) {
        if (message.id == id) {
            // The loop ends right after this call, which changes the store and might otherwise
            // disturb the list being walked.
            transcribe(message, false);
            return;
        }
    }
}

void PhoneController::notifyBoxMessage(const QString& title, const QString& number, const QString& tamName)
{
    if (!notificationsEnabled_)
        return;
    env_.notifier->showMessage(QStringLiteral("Neue Nachricht (") + tamName + QStringLiteral(")"), number,
                               title + QStringLiteral(" hat auf den FRITZ!Box-Anrufbeantworter gesprochen."));
}

} // namespace rz
