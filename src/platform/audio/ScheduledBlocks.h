#pragma once

#include "platform/audio/OutputStream.h"

#include <cstddef>
#include <deque>
#include <span>
#include <vector>

namespace rz {

// The blocks scheduled on a playback stream, handed to the device in order as it asks for
// data, a block split across requests where they do not line up. Its owner guards it.
//
// A call's stream keeps no more waiting than it must (keepShort): blocks come from a clock of
// their own, the device asks on another, and each request that finds too little pads with
// silence, which pushes everything after it later for good. Over every window of requests the
// queue notes the fewest samples left after a request (what could have gone without any
// request coming up short); when that stayed above the margin, the surplus goes from the front,
// faded into what follows. A request that came up short (a block was late) widens the margin
// by a step, up to a limit, so a machine that keeps blocks late keeps a cushion.
class ScheduledBlocks {
public:
    struct Trim {
        std::size_t margin = 0;     // samples to keep beyond each request
        std::size_t step = 0;       // the margin grows by this after a short request
        std::size_t maxMargin = 0;  // and no further
        std::size_t window = 0;     // samples requested between two decisions
        std::size_t fade = 0;       // samples over which a cut fades into what follows
    };

    void push(std::vector<float> samples, OutputStream::Completion completion);
    // Fills `out` from the blocks in order and with silence after the last of them; returns
    // how many samples came from blocks. The completions of the blocks used up are added to
    // `finished`, for the caller to run once it holds no lock.
    std::size_t fill(std::span<float> out, std::vector<OutputStream::Completion>& finished);
    std::size_t size() const { return blocks_.size(); }
    // Samples waiting, over all blocks.
    std::size_t queuedSamples() const { return queued_; }

    // Turns the trimming on (see above); off by default.
    void keepShort(Trim trim);
    std::size_t margin() const { return trim_.margin; }
    // Samples let go to keep the queue short, since it was made.
    std::size_t trimmed() const { return trimmed_; }

private:
    struct Block {
        std::vector<float> samples;
        std::size_t offset = 0; // samples already handed out
        OutputStream::Completion completion;
    };

    // Takes up to `count` samples from the front into `out` (may be empty: dropped).
    std::size_t take(std::span<float> out, std::size_t count, std::vector<OutputStream::Completion>& finished);
    void watch(std::size_t requested, std::vector<OutputStream::Completion>& finished);

    std::deque<Block> blocks_;
    std::size_t queued_ = 0;
    Trim trim_;
    bool trimming_ = false;
    std::size_t windowRequested_ = 0;
    std::size_t fewestLeft_ = 0;
    bool cameUpShort_ = false;
    std::size_t trimmed_ = 0;
    std::vector<float> fadeFrom_; // what the cut let go, to fade out of
};

} // namespace rz
