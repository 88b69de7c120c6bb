#pragma once

#include "platform/audio/ClipPlayer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace rz {

class ClipSource;

// Clips on PulseAudio (or PipeWire through pipewire-pulse): one playback stream per clip on
// the default sink, s16 mono 22050 Hz with about 100 ms of server buffer. The volume is a
// gain applied to the samples as they are written, so a change is heard within that buffer;
// a looped clip starts over by rewinding; a one-shot clip drains and ends by itself.
//
// The calls only note what is asked and hand the work to a thread of the player's own
// ("reziziriza.clips"), which connects (bounded, not again for a while after a failure) and
// opens the streams; the samples are written on the server's thread. Without a server the
// clips are silent.
class PulseClipPlayer : public ClipPlayer {
public:
    struct Options {
        std::string server; // empty: the session's own server
        std::chrono::milliseconds timeout{2000};
        std::chrono::milliseconds retryAfterFailure{3000};
        // Called on the server's thread once a clip's first buffer is written, for measuring.
        std::function<void(ClipId)> onFirstBuffer = {};
    };

    explicit PulseClipPlayer(Options options);
    ~PulseClipPlayer() override;
    PulseClipPlayer(const PulseClipPlayer&) = delete;
    PulseClipPlayer& operator=(const PulseClipPlayer&) = delete;

    // The session's own server, shared by the whole process.
    static std::shared_ptr<PulseClipPlayer> system();

    ClipId play(std::shared_ptr<const Samples> samples, bool loop, float volume) override;
    void setVolume(ClipId clip, float volume) override;
    void stop(ClipId clip) override;

    // A one-shot clip at `rate` Hz (8000 to 48000; a file's own rate) at full volume.
    // `playedOut` runs once on another thread when the server has played the whole clip, or
    // when it cannot be played at all (no server); never after stop().
    ClipId playOnce(std::shared_ptr<const Samples> samples, int rate, std::function<void()> playedOut);

    // The same for a clip handed out by `source` as it plays (a long recording decoded piece
    // by piece); the source is read on the server's thread.
    ClipId playStream(std::shared_ptr<ClipSource> source, int rate, std::function<void()> playedOut);

    // True from play() until the clip is stopped, ends by itself or cannot be played.
    bool isPlaying(ClipId clip) const;

    struct Impl; // what the player's thread and the server's callbacks share

private:
    ClipId start(std::shared_ptr<const Samples> samples, std::shared_ptr<ClipSource> source, bool loop, float volume, int rate,
                 std::function<void()> playedOut);

    std::shared_ptr<Impl> impl_;
};

} // namespace rz
