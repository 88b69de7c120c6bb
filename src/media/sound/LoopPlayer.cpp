#include "media/sound/LoopPlayer.h"

#include "media/sound/TelephoneAudio.h"

#include <cmath>

namespace rz {

LoopPlayer::LoopPlayer(std::span<const std::int16_t> samples, double pauseSeconds)
{
    double pause = std::isfinite(pauseSeconds) && pauseSeconds > 0 ? std::trunc(pauseSeconds * TelephoneAudio::sampleRate) : 0;
    // A pause longer than the longest telephone audio is a mistake of the caller; bounded so
    // that it cannot exhaust the memory.
    pause = std::min(pause, double(TelephoneAudio::maxSeconds) * TelephoneAudio::sampleRate);
    samples_.reserve(samples.size() + std::size_t(pause));
    samples_.assign(samples.begin(), samples.end());
    samples_.resize(samples.size() + std::size_t(pause), 0);
}

LoopPlayer::Frame LoopPlayer::nextFrame()
{
    Frame frame = AudioFrame::silence(TelephoneAudio::sampleRate);
    std::lock_guard guard(lock_);
    const std::size_t length = samples_.size();
    if (length == 0)
        return frame;
    for (std::size_t i = 0; i < frameLength; ++i)
        frame.samples[i] = samples_[(position_ + i) % length];
    position_ = (position_ + frameLength) % length;
    return frame;
}

} // namespace rz
