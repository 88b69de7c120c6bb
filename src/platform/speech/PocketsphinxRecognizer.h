#pragma once

#include "platform/speech/SpeechModel.h"
#include "platform/speech/SpeechRecognizer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace rz {

// German speech recognition with pocketsphinx. Each recognition runs on a worker thread of
// its own, which starts the helper program "reziziriza-spracherkennung" with the model (so a
// damaged model ends only the helper, and the model is loaded for this recognition and
// released after it), reads the audio file through `readAudio` at the model's rate and feeds
// it in tenths of a second, checking for cancellation between them. Without a model the
// recogniser is not available: there is never a fallback to a model of another language.
class PocketsphinxRecognizer : public SpeechRecognizer {
public:
    // Mono 16-bit samples of an audio file at `rate`; throws on a file it cannot read.
    using AudioReader = std::function<std::vector<std::int16_t>(const std::filesystem::path& file, int rate)>;

    struct Options {
        std::optional<SpeechModel> model; // none: not available
        AudioReader readAudio;
        // The helper program; empty: found beside the program (ProgramFiles).
        std::filesystem::path helper;
    };

    explicit PocketsphinxRecognizer(Options options);

    bool isAvailable() const override;
    std::shared_ptr<RecognitionTask> recognize(const std::filesystem::path& file, ResultHandler onResult) override;

    // The helper program as installed or built, if found.
    static std::optional<std::filesystem::path> findHelper();

private:
    Options options_;
};

} // namespace rz
