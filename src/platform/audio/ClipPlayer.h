#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace rz {

// Plays short sounds held in memory (the ringtones, the desktop's theme sounds) on the default
// speaker, each on a stream of its own: signed 16-bit mono at 22050 Hz, once or looped until
// stopped, at a volume that may change while it plays. PulseClipPlayer plays them on the
// sound server; FakeClipPlayer keeps what it was asked, for tests.
//
// Every call returns at once: whoever calls (the main thread) never waits for the sound
// server, and without one a clip is simply silent, with no error.
class ClipPlayer {
public:
    static constexpr int sampleRate = 22050;
    using Samples = std::vector<std::int16_t>;
    // Names one started clip; 0 names none.
    using ClipId = std::uint64_t;

    virtual ~ClipPlayer() = default;

    // Starts `samples` at `volume` (a gain, clamped to 0…1); with `loop` the clip starts over
    // at its end until it is stopped. 0 for empty samples, which play nothing.
    virtual ClipId play(std::shared_ptr<const Samples> samples, bool loop, float volume) = 0;
    // The clip's new volume, heard within one buffer.
    virtual void setVolume(ClipId clip, float volume) = 0;
    // Silences the clip at once. A clip that ended or is unknown: nothing.
    virtual void stop(ClipId clip) = 0;

    // A volume as a gain from 0 to 1; anything else (also NaN) is brought into that range.
    static float clampedVolume(float volume) { return volume > 0 ? (volume < 1 ? volume : 1.0f) : 0.0f; }
};

} // namespace rz
