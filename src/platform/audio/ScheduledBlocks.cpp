/*
 * Queues blocks of samples and copies them out in order. push() adds at the back; fill() lets
 * take() drain the front, then pads with zeros. Completions are collected for the caller, not run
 * here.
 */
#include "platform/audio/ScheduledBlocks.h"

#include <algorithm>

namespace rz {

void ScheduledBlocks::push(std::vector<float> samples, OutputStream::Completion completion)
{
    // Counted before the move below, which leaves `samples` empty.
    queued_ += samples.size();
    blocks_.push_back(Block{std::move(samples), 0, std::move(completion)});
}

// With blocks of 300 and 500 samples, a request for 480 takes 300 and then 180: the second block
// stays in front with offset 180, and queued_ falls from 800 to 320.
std::size_t ScheduledBlocks::take(std::span<float> out, std::size_t count, std::vector<OutputStream::Completion>& finished)
{
    std::size_t taken = 0;
    while (taken < count && !blocks_.empty()) {
        Block& block = blocks_.front();
        const std::size_t n = std::min(count - taken, block.samples.size() - block.offset);
        std::copy_n(block.samples.begin() + std::ptrdiff_t(block.offset), n, out.begin() + std::ptrdiff_t(taken));
        taken += n;
        block.offset += n;
        if (block.offset >= block.samples.size()) {
            if (block.completion)
                finished.push_back(std::move(block.completion));
            blocks_.pop_front();
        }
    }
    queued_ -= taken;
    return taken;
}

std::size_t ScheduledBlocks::fill(std::span<float> out, std::vector<OutputStream::Completion>& finished)
{
    const std::size_t filled = take(out, out.size(), finished);
    std::fill(out.begin() + std::ptrdiff_t(filled), out.end(), 0.0f);
    return filled;
}

} // namespace rz
