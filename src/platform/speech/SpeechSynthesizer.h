#pragma once

#include "platform/speech/SpeechVoice.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace rz {

// Text to speech: EspeakSynthesizer on the machine. Speaking runs on the synthesiser's own
// thread; its handlers run there too and must not wait for the main thread.
class SpeechSynthesizer {
public:
    // Each block of mono 16-bit samples at sampleRate(); false stops the speech.
    using AudioHandler = std::function<bool(std::span<const std::int16_t>)>;
    // Once, after the last block: whether the whole text was spoken.
    using EndHandler = std::function<void(bool completed)>;

    virtual ~SpeechSynthesizer() = default;
    virtual int sampleRate() const = 0;
    // The voices that speak German and really work, the best first.
    virtual std::vector<SpeechVoice> germanVoices() = 0;
    // The speaking rate the synthesiser uses when told nothing, in words per minute.
    virtual int defaultRate() = 0;
    // Speaks `text` (UTF-8, plain text) with the voice at `wordsPerMinute`; returns at once.
    // A voice the synthesiser does not know ends the speech at once without audio.
    virtual void speak(std::string text, std::string voice, int wordsPerMinute, AudioHandler onAudio,
                       EndHandler onEnd) = 0;
};

} // namespace rz
