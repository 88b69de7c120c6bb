/*
 * Produces an announcement as a sequence of fixed-size frames. The constructor joins the lead-in
 * silence and the greeting into one buffer; nextFrame then moves through the greeting, an optional
 * beep and what comes after. A phase changes only at a frame boundary, so a frame never mixes two
 * phases and a short last piece is filled up with silence. One mutex guards position, phase and
 * callback, while the callback itself runs and is destroyed outside it.
 */
#include "media/sound/AnnouncementPlayer.h"

#include "media/sound/TelephoneAudio.h"

#include <algorithm>

namespace rz {

namespace {

// At 8 kHz this is 0.5 s, or 25 frames of 160 samples; the cadence below is 5 s, or 250 frames.
constexpr std::size_t leadInSamples = 4000;
constexpr std::size_t ringbackCadence = 40000;

} // namespace

const std::vector<std::int16_t>& AnnouncementPlayer::beepTone()
{
    static const std::vector<std::int16_t> tone = TelephoneAudio::tone(1000, 0.45, 0.35);
    return tone;
}

const std::vector<std::int16_t>& AnnouncementPlayer::ringback()
{
    static const std::vector<std::int16_t> cadence = [] {
        std::vector<std::int16_t> samples = TelephoneAudio::tone(425, 1.0, 0.25);
        samples.resize(ringbackCadence, 0);
        return samples;
    }();
    return cadence;
}

AnnouncementPlayer::AnnouncementPlayer(const AnnouncementPlan& plan)
    : action_(plan.action)
    , beep_(plan.action == AnnouncementAction::record && plan.beep)
{
    greeting_.reserve(leadInSamples + plan.samples.size());
    greeting_.assign(leadInSamples, 0);
    greeting_.insert(greeting_.end(), plan.samples.begin(), plan.samples.end());
}

AnnouncementPlayer::Frame AnnouncementPlayer::nextFrame()
{
    Frame frame = AudioFrame::silence(TelephoneAudio::sampleRate);
    std::function<void()> finished;
    {
        std::lock_guard guard(lock_);
        if (stopped_)
            return frame;
        switch (phase_) {
        case Phase::greeting: {
            // With a 1000-sample greeting the buffer holds 5000 samples: 31 full frames reach
            // 4960, and the 32nd copies the last 40 and keeps 120 zeros.
            std::size_t count = std::min(frameLength, greeting_.size() - position_);
            std::copy_n(greeting_.begin() + std::ptrdiff_t(position_), count, frame.samples.begin());
            position_ += count;
            if (position_ >= greeting_.size()) {
                phase_ = beep_ ? Phase::beep : Phase::after;
                afterPosition_ = 0;
                if (!finishedReported_) {
                    finishedReported_ = true;
                    finished = std::move(onGreetingFinished_);
                    // A moved-from std::function is in an unspecified state, so it is emptied
                    // explicitly.
                    onGreetingFinished_ = nullptr;
                }
            }
            break;
        }
        case Phase::beep: {
            const std::vector<std::int16_t>& beep = beepTone();
            std::size_t count = std::min(frameLength, beep.size() - std::min(afterPosition_, beep.size()));
            std::copy_n(beep.begin() + std::ptrdiff_t(afterPosition_), count, frame.samples.begin());
            // The 3600-sample beep takes 23 calls: the last starts at 3520, copies 80 samples and
            // ends the phase, as 3680 is past the end.
            if (afterPosition_ + frameLength >= beep.size()) {
                phase_ = Phase::after;
                afterPosition_ = 0;
            } else {
                afterPosition_ += frameLength;
            }
            break;
        }
        case Phase::after:
            if (action_ == AnnouncementAction::ringThrough) {
                const std::vector<std::int16_t>& ring = ringback();
                for (std::size_t i = 0; i < frameLength; ++i)
                    frame.samples[i] = ring[(afterPosition_ + i) % ring.size()];
                afterPosition_ = (afterPosition_ + frameLength) % ring.size();
            }
            break;
        }
    }
    // Called without the lock, so that the SIP client may take the player's lock from it.
    if (finished)
        finished();
    return frame;
}

void AnnouncementPlayer::setOnGreetingFinished(std::function<void()> callback)
{
    // Declared before the guard and so destroyed after it: the replaced callback is released once
    // the lock is free.
    std::function<void()> old;
    std::lock_guard guard(lock_);
    old = std::move(onGreetingFinished_);
    onGreetingFinished_ = std::move(callback);
}

void AnnouncementPlayer::stop()
{
    std::function<void()> dropped;
    std::lock_guard guard(lock_);
    stopped_ = true;
    // Released after the lock: destroying the callback may release what it holds.
    dropped = std::move(onGreetingFinished_);
    onGreetingFinished_ = nullptr;
}

} // namespace rz
