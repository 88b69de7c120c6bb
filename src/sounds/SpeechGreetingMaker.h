#pragma once

#include "media/base/SIPError.h"
#include "platform/audio/WavFileWriter.h"
#include "platform/engine/SerialQueue.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rz {

// Speaks a text with a German voice into a WAV file (22050 Hz mono 16-bit) for a spoken
// greeting. One maker per production: make() returns at once, and the completion runs
// exactly once on the main thread, with the file or a SIPError, when the speech has ended
// or the time-out has passed, whichever comes first. A write that fails ends the production
// with the error; the file is never started again.
class SpeechGreetingMaker : public std::enable_shared_from_this<SpeechGreetingMaker> {
public:
    using Result = std::variant<std::filesystem::path, SIPError>;
    using Completion = std::function<void(Result)>;

    struct Options {
        std::shared_ptr<SpeechSynthesizer> synthesizer; // default: espeak-ng
        std::shared_ptr<SerialQueue> mainQueue;         // default: the Qt main thread
        std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    };

    // The maker keeps itself alive until its completion has run.
    static std::shared_ptr<SpeechGreetingMaker> create();
    static std::shared_ptr<SpeechGreetingMaker> create(Options options);

    // `voice`: an identifier from germanVoices(); another or none takes the first German voice.
    void make(const std::string& text, const std::optional<std::string>& voice, const std::filesystem::path& destination,
              Completion completion);

    // Gives the production up (main thread): the speech stops at its next block, the
    // completion never runs and the file is removed. Nothing after make()'s completion.
    void cancel();

    // The installed German voices, the best first.
    static std::vector<SpeechVoice> germanVoices();

    // Its speaking rate: the synthesiser's default, a little slower, as callers follow
    // better on the telephone.
    static constexpr double rateFactor = 0.95;

private:
    explicit SpeechGreetingMaker(Options options);
    // Whether the speech goes on.
    bool take(std::span<const std::int16_t> samples);
    void finishStep();

    Options options_;
    std::filesystem::path destination_;
    Completion completion_;

    std::mutex lock_;
    std::unique_ptr<WavFileWriter> file_; // with lock_
    bool writeFailed_ = false;            // with lock_
    bool done_ = false;                   // with lock_
    std::shared_ptr<Timer> timeout_;
};

} // namespace rz
