/*
 * Drives the recorder, the player and the greeting library around a single recorded file. take_ is
 * the state they share: toggleRecording() fills it from the recorder's finish(), recorderStopped()
 * does so when the recorder ended by itself, playback reads its URL, and save() gives its path to
 * the library. The answers to a permission request and to an import come through callbacks, so
 * alive_ and saveRequest_ decide whether an answer still counts. Before deleteTake() removes the
 * file, the player is stopped and no import may still be using it.
 */
#include "ui/settings/announcements/GreetingRecording.h"

#include "media/base/SIPError.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/LinuxMicrophoneAccess.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "sounds/SimpleAudioPlayer.h"
#include "store/PhoneStore.h"
#include "store/greetings/GreetingLibrary.h"
#include "store/records/FormatDuration.h"
#include "ui/settings/announcements/MicrophoneCheck.h"
#include "ui/shared/SharedObjects.h"

#include <system_error>

namespace rz {

namespace {

std::function<GreetingRecorder::Options()>& optionsFactory()
{
    static std::function<GreetingRecorder::Options()> factory;
    return factory;
}

GreetingRecorder::Options recorderOptions()
{
    // The factory is called anew for each recorder, so a change made later leaves existing
    // recorders as they are.
    return optionsFactory() ? optionsFactory()() : GreetingRecorder::Options{};
}

MicrophoneAccess* sharedMicrophone()
{
    static LinuxMicrophoneAccess desktop;
    // A microphone set in SharedObjects wins over the desktop's own. The constructor reads this
    // once, so it has to be set before the object is made.
    return SharedObjects::get().microphone ? SharedObjects::get().microphone : &desktop;
}

} // namespace

void GreetingRecording::setRecorderOptions(std::function<GreetingRecorder::Options()> options)
{
    optionsFactory() = std::move(options);
}

QString GreetingRecording::tooShortText()
{
    return QStringLiteral("Die Aufnahme war zu kurz.");
}

QString GreetingRecording::noMicrophoneText()
{
    return QStringLiteral("Mikrofon-Zugriff ist nicht erlaubt (Einstellungen → Datenschutz → Mikrofon).");
}

GreetingRecording::GreetingRecording(QObject* parent)
    : QObject(parent)
    , recorder_(new GreetingRecorder(recorderOptions(), this))
    , player_(new SimpleAudioPlayer(this))
    , microphone_(sharedMicrophone())
{
    connect(recorder_, &GreetingRecorder::isRecordingChanged, this, [this] {
        // Runs before the signals below, so that whoever reads state() or timeText() on them
        // already finds the take.
        if (!recorder_->isRecording())
            recorderStopped();
        emit stateChanged();
        emit savingChanged();
        emit timeTextChanged();
    });
    connect(recorder_, &GreetingRecorder::elapsedChanged, this, &GreetingRecording::timeTextChanged);
    connect(player_, &SimpleAudioPlayer::playingUrlChanged, this, &GreetingRecording::playingChanged);
}

GreetingRecording::~GreetingRecording()
{
    *alive_ = false;
    cancel();
}

QObject* GreetingRecording::storeObject() const
{
    return store_.data();
}

void GreetingRecording::setStoreObject(QObject* store)
{
    // An object that is not a PhoneStore becomes null here, which is the same as having no store.
    auto* phoneStore = qobject_cast<PhoneStore*>(store);
    if (store_ == phoneStore)
        return;
    store_ = phoneStore;
    emit storeChanged();
}

QString GreetingRecording::state() const
{
    if (recorder_->isRecording())
        return QStringLiteral("recording");
    return take_ ? QStringLiteral("recorded") : QStringLiteral("ready");
}

QString GreetingRecording::statusText() const
{
    if (recorder_->isRecording())
        return QStringLiteral("Aufnahme läuft …");
    return take_ ? QStringLiteral("Aufgenommen") : QStringLiteral("Bereit");
}

QString GreetingRecording::timeText() const
{
    if (recorder_->isRecording())
        return formatDuration(recorder_->elapsed());
    return formatDuration(take_ ? TelephoneAudio::duration(*take_) : 0.0);
}

QUrl GreetingRecording::takeUrl() const
{
    return take_ ? QUrl::fromLocalFile(QString::fromStdString(take_->string())) : QUrl();
}

bool GreetingRecording::playing() const
{
    // take_ is tested first: without a take takeUrl() is an empty URL, which could equal the URL
    // of a player that plays nothing.
    return take_ && player_->playingUrl() == takeUrl();
}

void GreetingRecording::toggleRecording()
{
    setError({});
    if (recorder_->isRecording()) {
        // If the recorder reports its end from within finish(), take_ is still empty; the flag
        // keeps recorderStopped() from calling finish() a second time.
        stopping_ = true;
        take_ = recorder_->finish();
        stopping_ = false;
        if (!take_)
            setError(tooShortText());
        // The recorder's own change signal may have been handled before take_ was assigned, so the
        // readers are told again.
        emit stateChanged();
        emit savingChanged();
        emit timeTextChanged();
        return;
    }
    // The library is still working on the file of the old take, which must not be deleted under
    // it.
    if (saving())
        return;
    player_->stop();
    deleteTake();
    emit stateChanged();
    emit savingChanged();
    emit timeTextChanged();
    switch (microphone_->status()) {
    case MicrophoneAccess::Status::notDetermined: {
        // The answer may come after this object is gone. The lambda holds only a weak pointer, so
        // it can find that out without touching a member.
        std::weak_ptr<bool> alive = alive_;
        microphone_->request([this, alive](bool granted) {
            // The flag is false while the destructor runs, and the pointer has expired once the
            // members are destroyed; both cases end here.
            if (alive.expired() || !*alive.lock())
                return;
            if (granted)
                startRecording();
            else
                setError(noMicrophoneText());
        });
        return;
    }
    case MicrophoneAccess::Status::authorized:
        startRecording();
        return;
    case MicrophoneAccess::Status::denied:
    case MicrophoneAccess::Status::restricted:
        setError(noMicrophoneText());
        return;
    }
}

void GreetingRecording::startRecording()
{
    // The permission alone is not enough: without a usable source on the sound server the same
    // message is shown and the recorder is not started.
    if (!MicrophoneCheck::hasMicrophone(recorder_->soundServerState())) {
        setError(noMicrophoneText());
        return;
    }
    try {
        recorder_->start();
    } catch (const SIPError& error) {
        setError(QString::fromStdString(error.message()));
    }
}

// The recorder ended the take by itself at its longest length: it is kept as if the user had
// stopped there.
void GreetingRecording::recorderStopped()
{
    // Three cases reach this point: a stop by toggleRecording() or cancel(), both marked by
    // stopping_, and the recorder's own end. Only the last one fetches the take here, and only if
    // none is held yet.
    if (stopping_ || take_)
        return;
    take_ = recorder_->finish();
}

void GreetingRecording::togglePlayback()
{
    if (take_ && !recorder_->isRecording())
        player_->toggle(takeUrl());
}

void GreetingRecording::save(const QString& name)
{
    if (!canSave() || !store_)
        return;
    player_->stop();
    setError({});
    GreetingLibrary* library = store_->greetingLibrary();
    // The library's signals report every import, also those of others, so both handlers compare
    // the request number before they act.
    saveDone_ = connect(library, &GreetingLibrary::greetingAdded, this, [this](int request, const QString&) {
        if (request != saveRequest_)
            return;
        endSave();
        // The library moved the file: it is no longer the sheet's.
        take_.reset();
        emit stateChanged();
        emit saved();
    });
    saveFailed_ = connect(library, &GreetingLibrary::greetingFailed, this, [this](int request, const QString& message) {
        if (request != saveRequest_)
            return;
        // take_ is kept here, so after a failure the user can play the take or save it again.
        endSave();
        setError(QStringLiteral("Speichern fehlgeschlagen: ") + message);
    });
    saveRequest_ = library->importGreeting(QString::fromStdString(take_->string()), name, QStringLiteral("recorded"), QString(),
                                           true);
    emit savingChanged();
}

void GreetingRecording::endSave()
{
    // Each save makes its own pair of connections. Whichever answer comes first ends both, or the
    // next save would be handled twice.
    disconnect(saveDone_);
    disconnect(saveFailed_);
    saveRequest_ = 0;
    emit savingChanged();
}

void GreetingRecording::cancel()
{
    player_->stop();
    if (saveRequest_ != 0) {
        // The store may be gone before the sheet; then only the state kept here is cleared.
        if (store_)
            store_->greetingLibrary()->cancelImport(saveRequest_);
        endSave();
    }
    // Given up, not stopped: the recorder's stop must not be taken for its limit.
    stopping_ = true;
    recorder_->cancel();
    stopping_ = false;
    deleteTake();
    emit stateChanged();
    emit timeTextChanged();
}

void GreetingRecording::deleteTake()
{
    if (!take_)
        return;
    // The overload with an error code does not throw, which matters because the destructor comes
    // through here. take_ is cleared even when the file could not be removed.
    std::error_code ignored;
    std::filesystem::remove(*take_, ignored);
    take_.reset();
}

void GreetingRecording::setError(const QString& text)
{
    if (errorText_ == text)
        return;
    errorText_ = text;
    emit errorTextChanged();
}

} // namespace rz
