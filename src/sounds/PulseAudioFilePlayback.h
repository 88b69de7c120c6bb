#pragma once

#include "platform/audio/PulseClipPlayer.h"
#include "sounds/AudioFilePlayback.h"

#include <chrono>
#include <memory>

namespace rz {

// An audio file on the default speaker: decoded whole by the media layer's FFmpeg reader at
// the file's own rate (8 to 48 kHz, mono) and played as a one-shot clip on the sound server,
// like the ringtones. The position is the time since the start, never beyond the length.
class PulseAudioFilePlayback : public AudioFilePlayback {
public:
    explicit PulseAudioFilePlayback(std::shared_ptr<PulseClipPlayer> clips = PulseClipPlayer::system());
    ~PulseAudioFilePlayback() override;

    bool open(const QString& path) override;
    bool start(std::function<void()> ended) override;
    void stop() override;
    double position() const override;
    double duration() const override;

    // Longer files play only this far: a recording of the answering machine is minutes long,
    // and a whole hour at 48 kHz would already take 330 MB.
    static constexpr int longestSeconds = 30 * 60;

private:
    std::shared_ptr<PulseClipPlayer> clips_;
    std::shared_ptr<const ClipPlayer::Samples> samples_;
    int rate_ = 0;
    ClipPlayer::ClipId clip_ = 0;
    std::chrono::steady_clock::time_point started_;
};

} // namespace rz
