/*
 * Handles one take at a time. start() sets a WavRecorder going and a repeating timer on the main
 * queue, whose tick() reads the length and notices when the recorder has ended by itself. Stopping
 * and deleting are separate steps: stopTake() ends the recording and leaves the file, and
 * discardTake() deletes that file unless finish() has handed it out.
 */
#include "sounds/GreetingRecorder.h"

#include "media/base/SIPError.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/audio/SoundServer.h"
#include "platform/desktop/MainThreadQueue.h"
#include "platform/engine/PrivateTempFolder.h"

#include <QPointer>
#include <QUuid>

#include <system_error>

namespace rz {

namespace {

using namespace std::chrono_literals;

// Time between two ticks, so the published length can trail the recording by about this much.
constexpr auto refresh = 200ms;
// Shorter takes are a slip of the finger, not a greeting.
constexpr double shortestTake = 0.3;

const char* const noFolder = "Die Datei für die Aufnahme konnte nicht angelegt werden.";

} // namespace

GreetingRecorder::GreetingRecorder(QObject* parent) : GreetingRecorder(Options{}, parent) {}

GreetingRecorder::GreetingRecorder(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    // Both defaults are filled in here because the other methods use the backend and the queue
    // without checking them.
    if (!options_.backend)
        options_.backend = PulseAudioBackend::system();
    if (!options_.mainQueue)
        options_.mainQueue = MainThreadQueue::instance();
}

GreetingRecorder::~GreetingRecorder()
{
    // Stops first, so that the recorder is gone before its file is deleted.
    stopTake();
    discardTake();
}

std::optional<SoundServerState> GreetingRecorder::soundServerState() const
{
    std::shared_ptr<SoundServer> server = options_.backend->soundServer();
    return server ? server->state() : std::nullopt;
}

void GreetingRecorder::start()
{
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    std::optional<std::filesystem::path> folder = options_.folder ? options_.folder : PrivateTempFolder::shared();
    if (!folder)
        throw SIPError(noFolder);
    // A fresh name each time matters because the previous take's file still exists here and may
    // already belong to the caller.
    const std::filesystem::path file =
        *folder / ("ansage-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".wav");

    // Kept in a local until it runs: if starting fails, the exception leaves the previous take's
    // recorder_ and file_ in place.
    auto recorder = std::make_unique<WavRecorder>(options_.backend);
    if (auto error = recorder->start(file, options_.longestSeconds))
        throw SIPError(*error);

    // The new take replaces the old one, which nobody took.
    stopTake();
    // Must come before file_ is set below, or it would delete the new take instead of the old one.
    discardTake();
    recorder_ = std::move(recorder);
    file_ = file;
    handedOut_ = false;
    setElapsed(0);
    setRecording(true);
    // The queue holds the callback, so it must notice when the recorder has been destroyed.
    QPointer<GreetingRecorder> self(this);
    timer_ = options_.mainQueue->repeatEvery(refresh, [self] {
        if (self)
            self->tick();
    });
}

std::optional<std::filesystem::path> GreetingRecorder::finish()
{
    stopTake();
    if (!file_)
        return std::nullopt;
    // A take of exactly 0.3 s is still too short. Its file stays on disk and in file_ until
    // discardTake() removes it.
    if (TelephoneAudio::duration(*file_) <= shortestTake)
        return std::nullopt;
    // From here on discardTake() only forgets the path and leaves the file alone.
    handedOut_ = true;
    return file_;
}

void GreetingRecorder::cancel()
{
    stopTake();
    discardTake();
}

void GreetingRecorder::stopTake()
{
    if (recorder_) {
        recorder_->stop();
        recorder_.reset();
    }
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    setRecording(false);
}

void GreetingRecorder::discardTake()
{
    if (file_ && !handedOut_) {
        // The overload with an error code does not throw when the file cannot be removed, which
        // matters because the destructor comes through here.
        std::error_code ignored;
        std::filesystem::remove(*file_, ignored);
    }
    file_.reset();
    handedOut_ = false;
}

void GreetingRecorder::tick()
{
    if (!recorder_)
        return;
    // Read before stopTake() resets recorder_, so the final length stays visible after the take
    // has ended by itself.
    setElapsed(recorder_->currentTime());
    // The take reached its longest length: it is over, and waits for finish() to hand it out.
    if (!recorder_->isRecording())
        stopTake();
}

void GreetingRecorder::setRecording(bool recording)
{
    if (isRecording_ == recording)
        return;
    isRecording_ = recording;
    emit isRecordingChanged();
}

void GreetingRecorder::setElapsed(double seconds)
{
    // Exact comparison is enough: it only spares listeners a signal when the same value is set
    // again.
    if (elapsed_ == seconds)
        return;
    elapsed_ = seconds;
    emit elapsedChanged();
}

} // namespace rz
