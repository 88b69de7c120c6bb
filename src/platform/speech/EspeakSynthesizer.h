#pragma once

#include "platform/speech/SpeechSynthesizer.h"

#include <memory>

namespace rz {

// Speech with espeak-ng. The library keeps global state, so the whole process has one
// synthesiser with one thread ("reziziriza.speech"): every call to the library runs there, one
// text after the other, in the library's synchronous mode. Without the library's data
// nothing is spoken (every speech ends at once, not completed) and there are no voices.
class EspeakSynthesizer : public SpeechSynthesizer {
public:
    static std::shared_ptr<EspeakSynthesizer> shared();
    ~EspeakSynthesizer() override;

    int sampleRate() const override { return 22050; }
    std::vector<SpeechVoice> germanVoices() override;
    int defaultRate() override;
    void speak(std::string text, std::string voice, int wordsPerMinute, AudioHandler onAudio, EndHandler onEnd) override;

    struct Worker; // the thread and its queue

private:
    EspeakSynthesizer();
    std::unique_ptr<Worker> worker_;
};

} // namespace rz
