#include "platform/audio/VoiceProcessor.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rz {

namespace {

float clean(float x)
{
    return std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
}

// A fresh noise suppressor takes the first sound it hears for the room's noise, so the first
// words of a call would come out several dB soft until it has learnt better (and it learns
// nothing from digital silence). Before the call it hears 200 ms of a quiet room instead:
// noise at about -70 dBFS, from a fixed generator so that every call starts alike. What comes
// out is thrown away.
void warmUp(webrtc::AudioProcessing& processing, int rate)
{
    const webrtc::StreamConfig config(rate, 1);
    const std::size_t piece = std::size_t(rate / 100);
    std::vector<float> far(piece, 0.0f);
    std::vector<float> near(piece);
    std::uint32_t state = 0x2545F491u;
    for (int i = 0; i < 20; ++i) {
        for (float& x : near) {
            // Two uniform draws summed: roughly bell-shaped, mean 0, rms about 0.0003.
            state = state * 1664525u + 1013904223u;
            const float a = float(state >> 8) / 16777216.0f;
            state = state * 1664525u + 1013904223u;
            const float b = float(state >> 8) / 16777216.0f;
            x = (a + b - 1.0f) * 0.00075f;
        }
        const float* farIn = far.data();
        float* farOut = far.data();
        processing.ProcessReverseStream(&farIn, config, config, &farOut);
        std::fill(far.begin(), far.end(), 0.0f);
        processing.set_stream_delay_ms(0);
        const float* nearIn = near.data();
        float* nearOut = near.data();
        processing.ProcessStream(&nearIn, config, config, &nearOut);
    }
}

} // namespace

std::unique_ptr<VoiceProcessor> VoiceProcessor::create(int rate)
{
    if (rate != 8000 && rate != 16000 && rate != 32000 && rate != 48000)
        return nullptr;
    webrtc::Config config;
    // The delay between what we hand the speaker and what the microphone hears is only
    // estimated by the sound server; the canceller finds the true one itself, and the
    // longer filter copes with rooms and with servers that buffer generously.
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    std::unique_ptr<webrtc::AudioProcessing> processing(webrtc::AudioProcessing::Create(config));
    if (!processing)
        return nullptr;
    const webrtc::ProcessingConfig streams{{webrtc::StreamConfig(rate, 1), webrtc::StreamConfig(rate, 1),
                                            webrtc::StreamConfig(rate, 1), webrtc::StreamConfig(rate, 1)}};
    if (processing->Initialize(streams) != webrtc::AudioProcessing::kNoError)
        return nullptr;
    bool ok = processing->high_pass_filter()->Enable(true) == 0;
    ok = ok && processing->echo_cancellation()->enable_drift_compensation(false) == 0;
    // The adaptive filter takes the echo down by well over 30 dB on its own; the suppressor's
    // level only decides how hard it clamps down on what is left, and it cannot tell the near
    // end from a residue while both talk: "high" takes 5 dB and more off the near end's voice
    // in double talk, "low" under 2 dB, with the same echo reduction.
    ok = ok && processing->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kLowSuppression) == 0;
    ok = ok && processing->echo_cancellation()->Enable(true) == 0;
    ok = ok && processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate) == 0;
    ok = ok && processing->noise_suppression()->Enable(true) == 0;
    // No microphone volume is steered from here, so the gain is applied to the samples.
    ok = ok && processing->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital) == 0;
    ok = ok && processing->gain_control()->set_target_level_dbfs(3) == 0;
    ok = ok && processing->gain_control()->set_compression_gain_db(9) == 0;
    ok = ok && processing->gain_control()->enable_limiter(true) == 0;
    ok = ok && processing->gain_control()->Enable(true) == 0;
    if (!ok)
        return nullptr;
    warmUp(*processing, rate);
    return std::unique_ptr<VoiceProcessor>(new VoiceProcessor(rate, std::move(processing)));
}

VoiceProcessor::VoiceProcessor(int rate, std::unique_ptr<webrtc::AudioProcessing> processing)
    : rate_(rate), piece_(std::size_t(rate / 100)), processing_(std::move(processing))
{
    far_.reserve(piece_);
    near_.reserve(piece_);
}

VoiceProcessor::~VoiceProcessor() = default;

void VoiceProcessor::playback(std::span<const float> samples, std::chrono::nanoseconds untilHeard)
{
    std::lock_guard guard(farMutex_);
    untilHeard_ = untilHeard;
    // Without a microphone taking it, the far end would pile up: keep the last second.
    const std::size_t limit = std::size_t(rate_);
    if (played_.size() + samples.size() > limit)
        played_.erase(played_.begin(),
                      played_.begin() + std::ptrdiff_t(std::min(played_.size(), played_.size() + samples.size() - limit)));
    played_.insert(played_.end(), samples.begin(), samples.end());
}

std::vector<float> VoiceProcessor::capture(std::span<const float> samples, std::chrono::nanoseconds sinceHeard)
{
    std::vector<float> played;
    std::chrono::nanoseconds untilHeard;
    {
        std::lock_guard guard(farMutex_);
        played.swap(played_);
        untilHeard = untilHeard_;
    }
    const webrtc::StreamConfig config(rate_, 1);
    std::vector<float> out;
    out.reserve(samples.size() + piece_);
    std::lock_guard guard(processingMutex_);
    for (float x : played) {
        far_.push_back(clean(x));
        if (far_.size() < piece_)
            continue;
        const float* source = far_.data();
        float* destination = far_.data();
        processing_->ProcessReverseStream(&source, config, config, &destination);
        far_.clear();
    }
    // Time from a far-end piece going to the speaker to its echo coming out of the microphone.
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(untilHeard + sinceHeard).count();
    for (float x : samples) {
        near_.push_back(clean(x));
        if (near_.size() < piece_)
            continue;
        processing_->set_stream_delay_ms(int(std::clamp<long long>(delay, 0, 500)));
        const float* source = near_.data();
        float* destination = near_.data();
        if (processing_->ProcessStream(&source, config, config, &destination) != webrtc::AudioProcessing::kNoError)
            std::fill(near_.begin(), near_.end(), 0.0f);
        out.insert(out.end(), near_.begin(), near_.end());
        near_.clear();
    }
    return out;
}

} // namespace rz
