#include "sounds/PulseAudioFilePlayback.h"

#include "media/base/SIPError.h"
#include "media/sound/TelephoneAudio.h"

#include <QFileInfo>

#include <algorithm>

namespace rz {

PulseAudioFilePlayback::PulseAudioFilePlayback(std::shared_ptr<PulseClipPlayer> clips) : clips_(std::move(clips)) {}

PulseAudioFilePlayback::~PulseAudioFilePlayback()
{
    stop();
}

bool PulseAudioFilePlayback::open(const QString& path)
{
    stop();
    samples_.reset();
    rate_ = 0;
    if (!QFileInfo(path).isFile())
        return false;
    std::filesystem::path file(path.toStdString());
    int rate = TelephoneAudio::nativeSampleRate(file);
    if (rate <= 0)
        return false;
    rate = std::clamp(rate, 8000, 48000);
    try {
        samples_ = std::make_shared<const ClipPlayer::Samples>(TelephoneAudio::monoSamples(file, rate, longestSeconds));
    } catch (const SIPError&) {
        return false;
    }
    rate_ = rate;
    return !samples_->empty();
}

bool PulseAudioFilePlayback::start(std::function<void()> ended)
{
    stop();
    if (!samples_ || samples_->empty())
        return false;
    clip_ = clips_->playOnce(samples_, rate_, std::move(ended));
    started_ = std::chrono::steady_clock::now();
    return clip_ != 0;
}

void PulseAudioFilePlayback::stop()
{
    if (clip_ != 0)
        clips_->stop(clip_);
    clip_ = 0;
}

double PulseAudioFilePlayback::position() const
{
    if (clip_ == 0)
        return 0;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return std::min(elapsed, duration());
}

double PulseAudioFilePlayback::duration() const
{
    return samples_ && rate_ > 0 ? double(samples_->size()) / rate_ : 0;
}

} // namespace rz
