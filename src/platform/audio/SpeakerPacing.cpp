#include "platform/audio/SpeakerPacing.h"

#include <algorithm>

namespace rz {

SpeakerPacing::SpeakerPacing(Settings settings) : settings_(settings), baseMargin_(settings.margin) {}

SpeakerPacing::Plan SpeakerPacing::next(std::optional<std::ptrdiff_t> fill, std::size_t frame)
{
    Plan plan;
    const auto margin = std::ptrdiff_t(settings_.margin);
    if (fill && *fill < 0) {
        // The device has played silence for a while already: this frame starts a margin
        // after where it is now, and everything after it follows on.
        plan.skip = margin - *fill;
        // The first frame always finds it so: the device has played since the stream started.
        if (started_) {
            ++dryFrames_;
            ranDry_ = true;
        }
    } else if (fill) {
        fewest_ = fewest_ ? std::min(*fewest_, *fill) : *fill;
    }
    started_ = true;
    windowWritten_ += frame;
    if (windowWritten_ < settings_.window)
        return plan;
    windowWritten_ = 0;
    if (ranDry_) {
        settings_.margin = std::min(settings_.margin + settings_.step, settings_.maxMargin);
        cleanRun_ = 0;
    } else {
        if (++cleanRun_ >= settings_.cleanWindows && settings_.margin > baseMargin_) {
            settings_.margin = std::max(baseMargin_, settings_.margin - std::min(settings_.step, settings_.margin));
            cleanRun_ = 0;
        }
        // Less than a fade's length above the margin is the clocks' noise, not worth a cut.
        const auto kept = std::ptrdiff_t(settings_.margin);
        if (fewest_ && *fewest_ > kept + std::ptrdiff_t(settings_.fade)) {
            const auto surplus = std::size_t(*fewest_ - kept);
            plan.cut = std::min(surplus, frame > settings_.fade ? frame - settings_.fade : 0);
            samplesCut_ += plan.cut;
        }
    }
    ranDry_ = false;
    fewest_.reset();
    return plan;
}

std::vector<float> SpeakerPacing::cut(std::span<const float> frame, std::size_t cut) const
{
    cut = std::min(cut, frame.size());
    std::vector<float> kept(frame.begin() + std::ptrdiff_t(cut), frame.end());
    // The first samples left out are what would have followed what was played last.
    const std::size_t n = cut == 0 ? 0 : std::min(settings_.fade, kept.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float w = float(i + 1) / float(n + 1);
        kept[i] = frame[i] * (1.0f - w) + kept[i] * w;
    }
    return kept;
}

} // namespace rz
