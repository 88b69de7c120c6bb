/*
 * Collects received frames into one 8 kHz buffer under a lock, up to a fixed sample limit, then
 * hands that buffer over whole.
 */
#include "media/sound/VoiceRecorder.h"

#include "media/sound/TelephoneAudio.h"

#include <algorithm>

namespace rz {

namespace {

constexpr std::size_t reservedSamples = 60 * TelephoneAudio::sampleRate;

} // namespace

VoiceRecorder::VoiceRecorder(int maxSeconds)
    : maxSamples_(std::size_t(std::max(maxSeconds, 5)) * TelephoneAudio::sampleRate)
{
    samples_.reserve(std::min(maxSamples_, reservedSamples));
}

void VoiceRecorder::append(const AudioFrame& received)
{
    std::lock_guard guard(lock_);
    // Declared out here because frame only views the samples and must not outlive them.
    AudioFrame converted;
    std::span<const std::int16_t> frame = received.samples;
    if (received.sampleRate != TelephoneAudio::sampleRate) {
        if (!resampler_ || resampler_->inputRate() != received.sampleRate)
            resampler_ = std::make_unique<FrameResampler>(received.sampleRate, TelephoneAudio::sampleRate);
        converted = resampler_->convert(received);
        frame = converted.samples;
    }
    // Cannot wrap below zero, since each insert is capped at the room left: with room 100, a frame
    // of 160 keeps its first 100 samples.
    std::size_t room = maxSamples_ - samples_.size();
    std::size_t count = std::min(frame.size(), room);
    samples_.insert(samples_.end(), frame.begin(), frame.begin() + std::ptrdiff_t(count));
}

std::vector<std::int16_t> VoiceRecorder::takeSamples()
{
    std::vector<std::int16_t> taken;
    std::lock_guard guard(lock_);
    // Swapping avoids a copy and gives the next recording the full limit again.
    taken.swap(samples_);
    return taken;
}

} // namespace rz
