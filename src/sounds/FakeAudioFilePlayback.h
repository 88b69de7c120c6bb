#pragma once

#include "sounds/AudioFilePlayback.h"
#include "sounds/SimpleAudioPlayer.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

namespace rz {

// Audio files as a test declares them, for SimpleAudioPlayer in tests of players and views:
// which paths open and how long they are, whether starting fails, where the playing file is;
// `finish()` lets the playing file reach its end. Every playback it makes (`backend()`) asks
// it and reports to it; it keeps the files started and the stops. Playbacks open on the
// player's worker thread: the files declared are shared with them under a lock, and outlive
// this object; all else is the main thread's.
class FakeAudioFiles {
public:
    FakeAudioFiles();
    ~FakeAudioFiles();
    FakeAudioFiles(const FakeAudioFiles&) = delete;
    FakeAudioFiles& operator=(const FakeAudioFiles&) = delete;

    // A file that opens, `seconds` long (0: a length the file does not tell).
    void add(const QString& path, double seconds);
    void setStartFails(bool fails) { startFails_ = fails; }
    // The playing file's position in seconds.
    void setPosition(double seconds) { position_ = seconds; }
    // The playing file reaches its end (its report, as a back end would send it).
    void finish();
    // The playing file's end report itself, to be sent whenever a test likes.
    std::function<void()> endReport() const { return ended_; }

    SimpleAudioPlayer::Backend backend();
    // The path that plays now; empty when none.
    QString playing() const { return playing_; }
    const QStringList& started() const { return started_; }
    int stops() const { return stops_; }

    struct Playback;

private:
    friend struct Playback;
    struct Declared;
    std::shared_ptr<Declared> declared_;
    bool startFails_ = false;
    double position_ = 0;
    QString playing_;
    std::function<void()> ended_;
    QStringList started_;
    int stops_ = 0;
    std::shared_ptr<FakeAudioFiles*> self_;
};

} // namespace rz
