#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

namespace rz {

// The voice processing of a call between one microphone and one speaker: echo cancellation
// with what the speaker plays as the far end, noise suppression, automatic gain control and a
// high-pass filter (webrtc-audio-processing). It works in 10 ms pieces and keeps partial
// pieces of both directions between calls, so blocks of any length can be handed in; the
// processed microphone comes back in whole pieces and therefore up to 10 ms later.
//
// Thread-safe: the far end usually arrives on the sound server's thread and the microphone on
// the engine's capture queue. playback() only copies the far end under a short lock of its
// own (the server's thread must never wait for processing); all processing happens in
// capture(), far end first, so the canceller always knows what was played before it hears
// the microphone. Its locks are taken last, after any lock of the caller.
class VoiceProcessor {
public:
    // 8000, 16000, 32000 or 48000 Hz; nothing for any other rate or when the library refuses.
    static std::unique_ptr<VoiceProcessor> create(int rate);
    ~VoiceProcessor();
    VoiceProcessor(const VoiceProcessor&) = delete;
    VoiceProcessor& operator=(const VoiceProcessor&) = delete;

    // What the speaker plays now (−1…1), `untilHeard` before it sounds.
    void playback(std::span<const float> samples, std::chrono::nanoseconds untilHeard);
    // Microphone samples (−1…1) heard `sinceHeard` ago; returns the processed samples of every
    // piece completed. Samples that are not numbers count as silence.
    std::vector<float> capture(std::span<const float> samples, std::chrono::nanoseconds sinceHeard);

private:
    VoiceProcessor(int rate, std::unique_ptr<webrtc::AudioProcessing> processing);

    const int rate_;
    const std::size_t piece_; // samples in 10 ms

    std::mutex farMutex_;
    std::vector<float> played_; // far end not yet processed, with farMutex_
    std::chrono::nanoseconds untilHeard_{0};

    std::mutex processingMutex_;
    std::unique_ptr<webrtc::AudioProcessing> processing_;
    std::vector<float> far_;  // incomplete far-end piece
    std::vector<float> near_; // incomplete microphone piece
};

} // namespace rz
