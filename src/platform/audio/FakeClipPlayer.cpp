/*
 * Records clips instead of sounding them. Started clips are appended and stay in the list after
 * they end, so an id is simply the position plus one and lookup needs no search. Changes apply
 * only while a clip is sounding, and readers get copies made under the mutex.
 */
#include "platform/audio/FakeClipPlayer.h"

#include <algorithm>

namespace rz {

ClipPlayer::ClipId FakeClipPlayer::play(std::shared_ptr<const Samples> samples, bool loop, float volume)
{
    if (!samples || samples->empty())
        return 0;
    std::lock_guard guard(mutex_);
    Clip clip;
    // The first clip gets 1, which keeps 0 free for "no clip"; removing entries would break this
    // numbering.
    clip.id = clips_.size() + 1;
    clip.samples = std::move(samples);
    clip.loop = loop;
    clip.volumes.push_back(clampedVolume(volume));
    clips_.push_back(std::move(clip));
    return clips_.back().id;
}

void FakeClipPlayer::setVolume(ClipId id, float volume)
{
    std::lock_guard guard(mutex_);
    if (Clip* clip = find(id); clip && clip->sounding())
        clip->volumes.push_back(clampedVolume(volume));
}

void FakeClipPlayer::stop(ClipId id)
{
    std::lock_guard guard(mutex_);
    if (Clip* clip = find(id); clip && clip->sounding())
        clip->stopped = true;
}

std::vector<FakeClipPlayer::Clip> FakeClipPlayer::clips() const
{
    std::lock_guard guard(mutex_);
    return clips_;
}

std::vector<FakeClipPlayer::Clip> FakeClipPlayer::sounding() const
{
    std::lock_guard guard(mutex_);
    std::vector<Clip> now;
    std::copy_if(clips_.begin(), clips_.end(), std::back_inserter(now), [](const Clip& c) { return c.sounding(); });
    return now;
}

std::optional<FakeClipPlayer::Clip> FakeClipPlayer::clip(ClipId id) const
{
    std::lock_guard guard(mutex_);
    if (id == 0 || id > clips_.size())
        return std::nullopt;
    return clips_[id - 1];
}

// Has no effect after stop(), so a clip is marked either stopped or ended, not both.
void FakeClipPlayer::finish(ClipId id)
{
    std::lock_guard guard(mutex_);
    if (Clip* clip = find(id); clip && clip->sounding())
        clip->ended = true;
}

// Call with the mutex held, and drop the pointer before unlocking: a later play() may reallocate
// the list.
FakeClipPlayer::Clip* FakeClipPlayer::find(ClipId id)
{
    return id == 0 || id > clips_.size() ? nullptr : &clips_[id - 1];
}

} // namespace rz
