#pragma once

#include "platform/engine/SerialQueue.h"
#include "platform/speech/SpeechRecognizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace rz {

// Turns the audio file of a voice message into German text. Every request is a job of its
// own with its own recogniser; its caller gets exactly one answer on the main thread: the
// recognised text, trimmed, or nothing (no recogniser, an error without text, silence, or no
// final answer within the time-out, after which the recognition is cancelled).
class Transcriber : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QString>)>;
    using RecognizerFactory = std::function<std::unique_ptr<SpeechRecognizer>()>;

    struct Options {
        RecognizerFactory makeRecognizer;   // default: pocketsphinx with the German model
        std::shared_ptr<SerialQueue> mainQueue; // default: the Qt main thread
        std::chrono::milliseconds timeout{std::chrono::seconds(90)};
    };

    explicit Transcriber(QObject* parent = nullptr);
    explicit Transcriber(Options options, QObject* parent = nullptr);
    ~Transcriber() override;

    // Speech recognition here needs no permission: the answer is always yes, on the main thread.
    static void requestAccess(std::function<void(bool)> answer);

    // Starts a job for the file. Without a usable recogniser the completion gets nothing at once.
    void transcribe(const std::filesystem::path& file, Completion completion);

    // Pocketsphinx with the German model found on this machine, reading files through the
    // program's own audio file reader.
    static std::unique_ptr<SpeechRecognizer> systemRecognizer();

private:
    struct Job {
        std::unique_ptr<SpeechRecognizer> recognizer;
        std::shared_ptr<RecognitionTask> task;
        bool finished = false;
        Completion completion;
        std::shared_ptr<Timer> timeout;
    };

    void start(const std::filesystem::path& file, Completion completion);
    void finish(const QUuid& id, std::optional<std::string> text);

    Options options_;
    std::map<QUuid, Job> jobs_;
};

} // namespace rz
