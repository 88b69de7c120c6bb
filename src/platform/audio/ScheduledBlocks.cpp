#include "platform/audio/ScheduledBlocks.h"

#include <algorithm>

namespace rz {

void ScheduledBlocks::push(std::vector<float> samples, OutputStream::Completion completion)
{
    queued_ += samples.size();
    blocks_.push_back(Block{std::move(samples), 0, std::move(completion)});
}

void ScheduledBlocks::keepShort(Trim trim)
{
    trim_ = trim;
    trimming_ = trim.window > 0;
    windowRequested_ = 0;
    cameUpShort_ = false;
}

std::size_t ScheduledBlocks::take(std::span<float> out, std::size_t count, std::vector<OutputStream::Completion>& finished)
{
    std::size_t taken = 0;
    while (taken < count && !blocks_.empty()) {
        Block& block = blocks_.front();
        const std::size_t n = std::min(count - taken, block.samples.size() - block.offset);
        if (!out.empty())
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

void ScheduledBlocks::watch(std::size_t requested, std::vector<OutputStream::Completion>& finished)
{
    // Judged before this request is served: what it leaves behind.
    const std::size_t left = queued_ > requested ? queued_ - requested : 0;
    if (queued_ > 0 && queued_ < requested)
        cameUpShort_ = true;
    fewestLeft_ = windowRequested_ == 0 ? left : std::min(fewestLeft_, left);
    windowRequested_ += requested;
    if (windowRequested_ < trim_.window)
        return;
    windowRequested_ = 0;
    if (cameUpShort_) {
        cameUpShort_ = false;
        trim_.margin = std::min(trim_.margin + trim_.step, trim_.maxMargin);
        return;
    }
    if (fewestLeft_ <= trim_.margin)
        return;
    const std::size_t surplus = fewestLeft_ - trim_.margin;
    // The first samples of the cut are what would have followed what was played last: the
    // next request fades from them into what is kept, so the cut does not click.
    fadeFrom_.assign(std::min(trim_.fade, surplus), 0.0f);
    take(fadeFrom_, fadeFrom_.size(), finished);
    take({}, surplus - fadeFrom_.size(), finished);
    trimmed_ += surplus;
}

std::size_t ScheduledBlocks::fill(std::span<float> out, std::vector<OutputStream::Completion>& finished)
{
    if (trimming_)
        watch(out.size(), finished);
    const std::size_t filled = take(out, out.size(), finished);
    std::fill(out.begin() + std::ptrdiff_t(filled), out.end(), 0.0f);
    if (!fadeFrom_.empty()) {
        const std::size_t n = std::min(fadeFrom_.size(), filled);
        for (std::size_t i = 0; i < n; ++i) {
            const float w = float(i + 1) / float(n + 1);
            out[i] = fadeFrom_[i] * (1.0f - w) + out[i] * w;
        }
        fadeFrom_.clear();
    }
    return filled;
}

} // namespace rz
