#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace rz {

// How a call's frames go into the sound server's buffer when each is written the moment the
// playout clock has it, with no queue of ours in between. What the server holds then falls
// from a frame plus a margin to the margin just before each frame comes: the margin is all
// the delay the speaker adds beyond the device, and all the cushion a late frame has.
//
// Before each frame the server's fill is read (samples written and not yet taken by the
// device; below zero when it ran dry that long ago). A frame that finds it dry starts a
// margin after where the device is now, as the first frame of the stream does; one that
// comes late but before it ran dry plays straight on, and the frames after it are on time
// again. Over every window of frames the pacing notes the least fill it found: when that
// stayed above the margin (the playout clock moved earlier, or filled a gap it had left),
// the surplus is cut from the next frame's start, faded into what follows, so the delay
// comes back down. A window in which the server ran dry widens the margin by a step, up to
// a limit; a run of clean windows narrows it again by a step, so a moment of load does not
// keep the widened margin, and its delay, for the rest of the call.
class SpeakerPacing {
public:
    struct Settings {
        std::size_t margin = 0;       // samples to keep at the server before each frame
        std::size_t step = 0;         // the margin grows by this after a window that ran dry
        std::size_t maxMargin = 0;    // and no further
        std::size_t window = 0;       // samples written between two decisions
        std::size_t cleanWindows = 0; // windows without running dry before the margin narrows
        std::size_t fade = 0;         // samples over which a cut fades into what follows
    };

    // What to write for one frame.
    struct Plan {
        // Silence before the frame, as a gap the write skips (the server plays silence for
        // it; what lies before its read position it never plays).
        std::ptrdiff_t skip = 0;
        // The frame's first samples to leave out (see cut()).
        std::size_t cut = 0;
    };

    explicit SpeakerPacing(Settings settings);

    // For a frame of `frame` samples that finds `fill` samples at the server (nothing: not
    // known yet, the frame plays on from what was written before).
    Plan next(std::optional<std::ptrdiff_t> fill, std::size_t frame);

    // `frame` without its first `cut` samples; the first `fade` samples of what is kept fade
    // in from those that were left out, so the cut does not click.
    std::vector<float> cut(std::span<const float> frame, std::size_t cut) const;

    std::size_t margin() const { return settings_.margin; }
    // Frames after the first that found the server dry, and samples cut, since the pacing
    // was made.
    std::size_t dryFrames() const { return dryFrames_; }
    std::size_t samplesCut() const { return samplesCut_; }

private:
    Settings settings_;
    const std::size_t baseMargin_;
    bool started_ = false;
    std::size_t windowWritten_ = 0;
    std::optional<std::ptrdiff_t> fewest_;
    bool ranDry_ = false;
    std::size_t cleanRun_ = 0;
    std::size_t dryFrames_ = 0;
    std::size_t samplesCut_ = 0;
};

} // namespace rz
