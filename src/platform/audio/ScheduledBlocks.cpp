#include "platform/audio/ScheduledBlocks.h"

#include <algorithm>

namespace rz {

void ScheduledBlocks::push(std::vector<float> samples, OutputStream::Completion completion)
{
    blocks_.push_back(Block{std::move(samples), 0, std::move(completion)});
}

std::size_t ScheduledBlocks::fill(std::span<float> out, std::vector<OutputStream::Completion>& finished)
{
    std::size_t filled = 0;
    while (filled < out.size() && !blocks_.empty()) {
        Block& block = blocks_.front();
        const std::size_t take = std::min(out.size() - filled, block.samples.size() - block.offset);
        std::copy_n(block.samples.begin() + std::ptrdiff_t(block.offset), take, out.begin() + std::ptrdiff_t(filled));
        filled += take;
        block.offset += take;
        if (block.offset >= block.samples.size()) {
            if (block.completion)
                finished.push_back(std::move(block.completion));
            blocks_.pop_front();
        }
    }
    std::fill(out.begin() + std::ptrdiff_t(filled), out.end(), 0.0f);
    return filled;
}

} // namespace rz
