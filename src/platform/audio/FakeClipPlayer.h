#pragma once

#include "platform/audio/ClipPlayer.h"

#include <mutex>
#include <optional>
#include <vector>

namespace rz {

// A clip player in memory for tests: it keeps every clip it was asked to play with its loop
// flag, the volumes it was given in order, and whether it was stopped. Nothing sounds and
// nothing ends by itself; a test ends a one-shot clip with finish(). Thread-safe.
class FakeClipPlayer : public ClipPlayer {
public:
    struct Clip {
        ClipId id = 0;
        std::shared_ptr<const Samples> samples;
        bool loop = false;
        // The volume at the start, then each change, clamped as a real player would.
        std::vector<float> volumes;
        bool stopped = false;
        bool ended = false;

        float volume() const { return volumes.back(); }
        bool sounding() const { return !stopped && !ended; }
    };

    ClipId play(std::shared_ptr<const Samples> samples, bool loop, float volume) override;
    void setVolume(ClipId clip, float volume) override;
    void stop(ClipId clip) override;

    // Every clip started so far, in order.
    std::vector<Clip> clips() const;
    // The clips sounding now.
    std::vector<Clip> sounding() const;
    // The clip of that id, if it was started.
    std::optional<Clip> clip(ClipId id) const;
    // The clip reaches its end, as a one-shot clip does.
    void finish(ClipId clip);

private:
    Clip* find(ClipId id);

    mutable std::mutex mutex_;
    std::vector<Clip> clips_;
};

} // namespace rz
