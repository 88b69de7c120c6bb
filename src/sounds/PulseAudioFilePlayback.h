#pragma once

#include "platform/audio/PulseClipPlayer.h"
#include "sounds/AudioFilePlayback.h"
#include "sounds/BackgroundWork.h"

#include <chrono>
#include <memory>

namespace rz {

// An audio file on the default speaker, decoded by the media layer's FFmpeg reader at the
// file's own rate (8 to 48 kHz, mono) and played as a one-shot clip on the sound server, like
// the ringtones. It is decoded piece by piece as it plays: open() decodes the first second,
// and background work keeps a few seconds ahead of the speaker, so a recording of any length
// starts at once and holds well under a megabyte. The position is the time since the start,
// never beyond the length; the length is the one the file states until the decoder reaches
// the end, then the decoded one.
class PulseAudioFilePlayback : public AudioFilePlayback {
public:
    explicit PulseAudioFilePlayback(std::shared_ptr<PulseClipPlayer> clips = PulseClipPlayer::system(),
                                    BackgroundWork work = threadPoolWork());
    ~PulseAudioFilePlayback() override;

    bool open(const QString& path) override;
    bool start(std::function<void()> ended) override;
    void stop() override;
    double position() const override;
    double duration() const override;

    // Decoded ahead of the speaker: another piece is decoded when less than `refillBelow`
    // is left, up to `keepAhead`.
    static constexpr std::chrono::milliseconds firstPiece{1000};
    static constexpr std::chrono::milliseconds refillBelow{2000};
    static constexpr std::chrono::milliseconds keepAhead{4000};

    class Feed;

private:
    std::shared_ptr<PulseClipPlayer> clips_;
    BackgroundWork work_;
    std::shared_ptr<Feed> feed_;
    ClipPlayer::ClipId clip_ = 0;
    std::chrono::steady_clock::time_point started_;
};

} // namespace rz
