/*
 * Imitates file playback with bookkeeping alone, without sound. open() looks a path up in a table
 * shared under a lock; start(), stop() and position() then read and write the FakeAudioFiles
 * object itself, which they reach through a weak pointer that expires with it. finish() sends the
 * end report that the latest start() left there.
 */
#include "sounds/FakeAudioFilePlayback.h"

#include <mutex>

namespace rz {

struct FakeAudioFiles::Declared {
    std::mutex mutex;
    QMap<QString, double> files;
};

// One playback; it outlives the files' object harmlessly (its reports then go nowhere).
struct FakeAudioFiles::Playback : AudioFilePlayback {
    Playback(std::weak_ptr<FakeAudioFiles*> files, std::shared_ptr<Declared> declared)
        : files_(std::move(files)), declared_(std::move(declared))
    {
    }

    FakeAudioFiles* files() const
    {
        // The lock keeps only the shared pointer cell alive, not the object behind it, so the
        // result is for use on the main thread at once.
        auto alive = files_.lock();
        return alive ? *alive : nullptr;
    }

    // On the worker thread: only the declared files are asked.
    bool open(const QString& path) override
    {
        std::lock_guard guard(declared_->mutex);
        // Asked separately because value() gives 0 for an unknown path, and 0 is also a valid
        // declared length.
        if (!declared_->files.contains(path))
            return false;
        path_ = path;
        duration_ = declared_->files.value(path);
        return true;
    }

    bool start(std::function<void()> ended) override
    {
        FakeAudioFiles* f = files();
        // An empty path_ means that no open() has succeeded yet.
        if (!f || path_.isEmpty() || f->startFails_)
            return false;
        f->playing_ = path_;
        f->position_ = 0;
        f->ended_ = std::move(ended);
        f->started_.append(path_);
        playing_ = true;
        return true;
    }

    void stop() override
    {
        FakeAudioFiles* f = files();
        if (!playing_ || !f)
            return;
        playing_ = false;
        ++f->stops_;
        f->playing_.clear();
        // Dropped so that a finish() after the stop reports nothing.
        f->ended_ = nullptr;
    }

    double position() const override
    {
        FakeAudioFiles* f = files();
        return f && playing_ ? f->position_ : 0;
    }

    double duration() const override { return duration_; }

    std::weak_ptr<FakeAudioFiles*> files_;
    std::shared_ptr<Declared> declared_;
    QString path_;
    double duration_ = 0;
    bool playing_ = false;
};

FakeAudioFiles::FakeAudioFiles() : declared_(std::make_shared<Declared>()), self_(std::make_shared<FakeAudioFiles*>(this)) {}

FakeAudioFiles::~FakeAudioFiles() = default;

void FakeAudioFiles::add(const QString& path, double seconds)
{
    std::lock_guard guard(declared_->mutex);
    declared_->files.insert(path, seconds);
}

void FakeAudioFiles::finish()
{
    // As a real stream does: it has ended, so a later stop of it silences nothing.
    if (auto ended = std::move(ended_)) {
        playing_.clear();
        // Comes last, from a local copy: the report may start the next file, whose path and
        // callback must not be cleared afterwards.
        ended();
    }
}

SimpleAudioPlayer::Backend FakeAudioFiles::backend()
{
    std::weak_ptr<FakeAudioFiles*> files = self_;
    // Captures no `this`, so a backend kept beyond the object still makes playbacks; their start()
    // then returns false.
    return [files, declared = declared_] { return std::make_unique<Playback>(files, declared); };
}

} // namespace rz
