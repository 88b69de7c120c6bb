#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/WavFileWriter.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace rz {

// Records the sound server's default source into a WAV file: 44.1 kHz, mono, 16-bit
// little-endian PCM, the header's sizes written when the take ends. A take ends by stop(),
// or by itself when it reaches its longest length; the file is complete at once then.
// PulseAudio in production (PulseAudioBackend), FakeAudioBackend's microphone in tests.
class WavRecorder {
public:
    static constexpr int sampleRate = 44100;

    explicit WavRecorder(std::shared_ptr<AudioBackend> backend);
    ~WavRecorder();
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    // Starts a take into `file`, which must not exist yet (it is created exclusively), of at
    // most `longestSeconds`. Returns a German message when the file cannot be made or the
    // stream does not start (the file is removed again then), else nothing.
    std::optional<std::string> start(const std::filesystem::path& file, double longestSeconds);
    // Ends the take and completes the file. Safe at any time.
    void stop();
    // True from a successful start until stop() or the longest length.
    bool isRecording() const;
    // The length of the take so far, in seconds.
    double currentTime() const;

private:
    struct Take; // what the stream's thread writes into

    std::shared_ptr<AudioBackend> backend_;
    std::shared_ptr<Take> take_;
    std::unique_ptr<CaptureStream> stream_;
};

} // namespace rz
