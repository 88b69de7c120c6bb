#pragma once

#include "platform/audio/OutputStream.h"

#include <cstddef>
#include <deque>
#include <span>
#include <vector>

namespace rz {

// The blocks scheduled on a playback stream, handed to the device in order as it asks for
// data, a block split across requests where they do not line up. Its owner guards it.
class ScheduledBlocks {
public:
    void push(std::vector<float> samples, OutputStream::Completion completion);
    // Fills `out` from the blocks in order and with silence after the last of them; returns
    // how many samples came from blocks. The completions of the blocks used up are added to
    // `finished`, for the caller to run once it holds no lock.
    std::size_t fill(std::span<float> out, std::vector<OutputStream::Completion>& finished);
    std::size_t size() const { return blocks_.size(); }
    // Samples waiting, over all blocks.
    std::size_t queuedSamples() const { return queued_; }

private:
    struct Block {
        std::vector<float> samples;
        std::size_t offset = 0; // samples already handed out
        OutputStream::Completion completion;
    };

    // Takes up to `count` samples from the front into `out`.
    std::size_t take(std::span<float> out, std::size_t count, std::vector<OutputStream::Completion>& finished);

    std::deque<Block> blocks_;
    std::size_t queued_ = 0;
};

} // namespace rz
