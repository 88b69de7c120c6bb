#pragma once

#include <QString>

#include <functional>

namespace rz {

// What SimpleAudioPlayer needs of whatever plays an audio file: open it (or say it cannot),
// start it (or say it did not start), stop it, where it is and how long it is, and a report
// when it has played to its end. PulseAudioFilePlayback plays on the sound server,
// FakeAudioFilePlayback lets tests decide every answer.
class AudioFilePlayback {
public:
    virtual ~AudioFilePlayback() = default;

    // Reads the file; false when it is missing, unreadable or holds no audio. Runs on a
    // worker thread (it may take long on a slow disk); everything else runs on the main
    // thread, after it.
    virtual bool open(const QString& path) = 0;
    // Plays the opened file from its start, once; false when it did not start. `ended` may
    // be called on any thread, once, when the file has played to its end.
    virtual bool start(std::function<void()> ended) = 0;
    // Silences it at once; `ended` is not called afterwards.
    virtual void stop() = 0;
    // Seconds played and the file's length in seconds (0 when unknown).
    virtual double position() const = 0;
    virtual double duration() const = 0;
};

} // namespace rz
