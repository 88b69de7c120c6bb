#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/WavRecorder.h"
#include "platform/engine/SerialQueue.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>

namespace rz {

// Records a greeting from the microphone into a temporary WAV file (44.1 kHz mono 16-bit),
// publishes the running length while it records, and hands the file over when the user
// stops. Takes lie in the program's private temporary folder under fresh names. A take that
// finish() did not hand out is deleted on the next start(), on cancel() and when the recorder
// goes; a handed-out take belongs to the caller.
class GreetingRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
public:
    struct Options {
        std::shared_ptr<AudioBackend> backend;      // default: the session's PulseAudio
        std::shared_ptr<SerialQueue> mainQueue;     // default: the Qt main thread
        double longestSeconds = 120;
        // Default: the program's private temporary folder.
        std::optional<std::filesystem::path> folder;
    };

    explicit GreetingRecorder(QObject* parent = nullptr);
    explicit GreetingRecorder(Options options, QObject* parent = nullptr);
    ~GreetingRecorder() override;

    bool isRecording() const { return isRecording_; }
    double elapsed() const { return elapsed_; }

    // Begins a new take. Throws SIPError with a German message when it cannot start.
    void start();
    // Ends the take; its file when it is longer than 0.3 s, else nothing. Asked again, the
    // same answer.
    std::optional<std::filesystem::path> finish();
    // Ends the take and throws it away.
    Q_INVOKABLE void cancel();

    // What the sound server offers now (its microphones), nothing when none runs.
    std::optional<SoundServerState> soundServerState() const;

    // The file of the current or last take, if any.
    std::optional<std::filesystem::path> file() const { return file_; }

signals:
    void isRecordingChanged();
    void elapsedChanged();

private:
    void stopTake();
    void discardTake();
    void tick();
    void setRecording(bool recording);
    void setElapsed(double seconds);

    Options options_;
    std::unique_ptr<WavRecorder> recorder_;
    std::shared_ptr<Timer> timer_;
    std::optional<std::filesystem::path> file_;
    bool handedOut_ = false;
    bool isRecording_ = false;
    double elapsed_ = 0;
};

} // namespace rz
