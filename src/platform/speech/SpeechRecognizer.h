#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rz {

// One answer of a running recognition: the best text so far (if any), whether it is the
// last one, and whether the recognition failed. A failure may still carry text.
struct RecognitionResult {
    std::optional<std::string> text;
    bool isFinal = false;
    bool isError = false;
};

// A running recognition. After cancel() it ends soon, possibly with an error answer.
class RecognitionTask {
public:
    virtual ~RecognitionTask() = default;
    virtual void cancel() = 0;
};

// A speech recogniser for German: PocketsphinxRecognizer on the machine, FakeSpeechRecognizer
// in tests. One is made per recognition and let go after it.
class SpeechRecognizer {
public:
    // Called on any thread, any number of times; a caller takes the first final or failed
    // answer and ignores the rest.
    using ResultHandler = std::function<void(RecognitionResult)>;

    virtual ~SpeechRecognizer() = default;
    // False when there is nothing to recognise German with (no model installed).
    virtual bool isAvailable() const = 0;
    // Starts recognising the audio file and returns at once.
    virtual std::shared_ptr<RecognitionTask> recognize(const std::filesystem::path& file, ResultHandler onResult) = 0;
};

} // namespace rz
