/*
 * Brings each request down to one playing clip. A tone in cache_ starts at once; otherwise play()
 * leaves its request in waiting_ and render() starts a background job, whose result comes back
 * over the main queue to rendered(), which stores it and plays it if the request still stands.
 * `system` skips all this and goes to SystemSound, so stop() has to silence both paths.
 */
#include "sounds/RingtonePlayer.h"

#include "media/sound/TelephoneAudio.h"

#include <QPointer>

#include <algorithm>

namespace rz {

// The sound object is built from environment_, which must therefore stay declared before
// systemSound_. It shares the clip player and queue, and as a child object it is deleted by
// QObject.
RingtonePlayer::RingtonePlayer(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)),
      systemSound_(new SystemSound(QStringLiteral("Submarine"),
                                   SystemSound::Environment{.clips = environment_.clips,
                                                            .background = environment_.background,
                                                            .mainQueue = environment_.mainQueue,
                                                            .dataFolders = environment_.soundDataFolders},
                                   this))
{
}

RingtonePlayer::~RingtonePlayer()
{
    // A looped ringtone must not ring on with nobody left to stop it.
    stop();
}

void RingtonePlayer::play(Ringtone tone, float volume, bool loop, bool crescendo)
{
    stop();
    const std::uint64_t token = ++token_;
    // Kept in a member because a delayed render and the crescendo's later steps need it after this
    // call has returned.
    targetVolume_ = ClipPlayer::clampedVolume(volume);
    if (tone == Ringtone::system) {
        systemSound_->play(loop, targetVolume_);
        return;
    }
    if (auto cached = cache_.find(tone); cached != cache_.end()) {
        startPlayback(cached->second, loop, crescendo);
        return;
    }
    // Set before render(), so the request is in place however soon the result arrives.
    waiting_ = Waiting{tone, token, loop, crescendo};
    render(tone, false);
}

void RingtonePlayer::stop()
{
    ++token_;
    waiting_.reset();
    stopRamp();
    if (clip_ != 0)
        environment_.clips->stop(clip_);
    clip_ = 0;
    systemSound_->stop();
}

void RingtonePlayer::prepare(Ringtone tone)
{
    if (tone == Ringtone::system) {
        systemSound_->prepare();
        return;
    }
    if (!cache_.contains(tone))
        render(tone, true);
}

void RingtonePlayer::render(Ringtone tone, bool keep)
{
    // One render per tone at a time: a play() or prepare() while one runs waits for it.
    if (auto running = rendering_.find(tone); running != rendering_.end()) {
        // The flag can only be raised: a play() that joins a prepare() does not undo its wish to
        // keep the clip.
        running->second = running->second || keep;
        return;
    }
    rendering_[tone] = keep;
    QPointer<RingtonePlayer> guard(this);
    // The renderer and the queue are copied into the job, so it reads no member of the player off
    // the main thread.
    environment_.background([guard, tone, renderer = environment_.render, mainQueue = environment_.mainQueue] {
        Clip clip;
        if (std::optional<WAVData> wav = renderer(tone)) {
            if (auto samples = TelephoneAudio::parseWAV(*wav, ClipPlayer::sampleRate))
                clip = std::make_shared<const ClipPlayer::Samples>(std::move(*samples));
        }
        // Only the main thread looks at what the guard points to.
        mainQueue->post([guard, tone, clip] {
            if (RingtonePlayer* player = guard.data())
                player->rendered(tone, clip);
        });
    });
}

void RingtonePlayer::rendered(Ringtone tone, Clip clip)
{
    bool keep = false;
    if (auto running = rendering_.find(tone); running != rendering_.end()) {
        keep = running->second;
        // Removed after a failed render as well, or later requests for this tone would wait for a
        // job that no longer runs.
        rendering_.erase(running);
    }
    // If a tone is played twice during one render, tokens go from 2 to 4, and waiting_ holds 4 as
    // well, so the single result serves the second request.
    const bool wanted = waiting_ && waiting_->tone == tone && waiting_->token == token_;
    if (clip && (keep || wanted))
        cache_[tone] = clip;
    if (!wanted)
        return;
    const Waiting request = *waiting_;
    waiting_.reset();
    // Data that cannot be played gives no sound and no message.
    if (clip)
        startPlayback(clip, request.loop, request.crescendo);
}

void RingtonePlayer::startPlayback(const Clip& clip, bool loop, bool crescendo)
{
    clip_ = environment_.clips->play(clip, loop, crescendo ? targetVolume_ * 0.25f : targetVolume_);
    if (clip_ == 0 || !crescendo)
        return;
    rampStep_ = 0;
    QPointer<RingtonePlayer> guard(this);
    rampTimer_ = environment_.mainQueue->repeatEvery(crescendoTick, [guard] {
        if (guard)
            guard->rampStep();
    });
}

void RingtonePlayer::rampStep()
{
    if (clip_ == 0) {
        stopRamp();
        return;
    }
    ++rampStep_;
    const float share = std::min(float(rampStep_) / float(crescendoSteps), 1.0f);
    // Rises evenly from a quarter: at volume 0.8, step 10 of 20 gives (0.5 * 0.75 + 0.25) * 0.8 =
    // 0.5, and step 20 gives 0.8.
    environment_.clips->setVolume(clip_, (share * 0.75f + 0.25f) * targetVolume_);
    if (rampStep_ >= crescendoSteps)
        stopRamp();
}

void RingtonePlayer::stopRamp()
{
    if (rampTimer_)
        rampTimer_->cancel();
    // An empty timer is also what isSwelling() reads as no crescendo.
    rampTimer_.reset();
}

} // namespace rz
