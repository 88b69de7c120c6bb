#pragma once

#include "sounds/AudioFilePlayback.h"
#include "sounds/BackgroundWork.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace rz {

// Plays one audio file at a time and publishes which file plays and how far it has got, so
// that lists of recordings can show a play or stop symbol and a progress bar per row. A view
// owns one (QML makes it: SimpleAudioPlayer {}); it writes nothing and knows only files.
//
// A file is opened (and its first second decoded) on a worker thread, so play() returns at
// once; the file is published as playing when it has opened and started. A file that cannot
// be opened or started leaves it idle without a word; whatever played before is stopped all
// the same. A later play() or stop() voids an open still under way. The end of a file
// returns it to idle on the main thread.
class SimpleAudioPlayer : public QObject {
    Q_OBJECT
    // The file that plays now; empty when nothing plays.
    Q_PROPERTY(QUrl playingUrl READ playingUrl NOTIFY playingUrlChanged)
    // The played fraction, 0 to 1, updated every 0.2 s; 0 when nothing plays.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    using Backend = std::function<std::unique_ptr<AudioFilePlayback>()>;

    // With the process's back end (the sound server, or what tests put in its place).
    explicit SimpleAudioPlayer(QObject* parent = nullptr);
    SimpleAudioPlayer(Backend backend, QObject* parent = nullptr);
    // Opening files through `work` (tests run its jobs when they choose).
    SimpleAudioPlayer(Backend backend, BackgroundWork work, QObject* parent = nullptr);
    ~SimpleAudioPlayer() override;

    // What players made without a back end of their own use from now on; an empty one
    // restores the sound server. Tests of views set a fake before QML makes players.
    static void setDefaultBackend(Backend backend);

    const QUrl& playingUrl() const { return playingUrl_; }
    // Whether a file asked for is still being opened.
    bool opening() const { return !openingUrl_.isEmpty(); }
    double progress() const { return progress_; }

    // Stops when this file plays or is being opened, else plays it.
    Q_INVOKABLE void toggle(const QUrl& url);
    // Plays the file from its start, in place of whatever played.
    Q_INVOKABLE void play(const QUrl& url);
    Q_INVOKABLE void stop();

    static constexpr int tickMilliseconds = 200;

signals:
    void playingUrlChanged();
    void progressChanged();

private:
    struct Link;

    void opened(std::shared_ptr<AudioFilePlayback> playback, bool ok, const QUrl& url, quint64 generation);
    void tick();
    void setProgress(double value);

    Backend backend_;
    BackgroundWork work_;
    // How workers and streams reach this player: through it, a report after the player went
    // goes nowhere.
    std::shared_ptr<Link> link_;
    std::shared_ptr<AudioFilePlayback> playback_;
    QTimer timer_;
    QUrl playingUrl_;
    QUrl openingUrl_;
    double progress_ = 0;
    // Counts plays and stops, so that an open or an end report of a file asked for earlier
    // changes nothing.
    quint64 generation_ = 0;
};

} // namespace rz
