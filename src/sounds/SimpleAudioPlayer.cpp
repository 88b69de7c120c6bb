#include "sounds/SimpleAudioPlayer.h"

#include "sounds/PulseAudioFilePlayback.h"

#include <QPointer>

namespace rz {

namespace {

SimpleAudioPlayer::Backend& defaultBackend()
{
    static SimpleAudioPlayer::Backend backend;
    return backend;
}

} // namespace

SimpleAudioPlayer::SimpleAudioPlayer(QObject* parent) : SimpleAudioPlayer(Backend(), parent) {}

SimpleAudioPlayer::SimpleAudioPlayer(Backend backend, QObject* parent) : QObject(parent), backend_(std::move(backend))
{
    if (!backend_)
        backend_ = defaultBackend();
    if (!backend_)
        backend_ = [] { return std::make_unique<PulseAudioFilePlayback>(); };
    timer_.setInterval(tickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &SimpleAudioPlayer::tick);
}

SimpleAudioPlayer::~SimpleAudioPlayer()
{
    if (playback_)
        playback_->stop();
}

void SimpleAudioPlayer::setDefaultBackend(Backend backend)
{
    defaultBackend() = std::move(backend);
}

void SimpleAudioPlayer::toggle(const QUrl& url)
{
    if (!playingUrl_.isEmpty() && playingUrl_ == url)
        stop();
    else
        play(url);
}

void SimpleAudioPlayer::play(const QUrl& url)
{
    stop();
    if (!url.isLocalFile())
        return;
    std::unique_ptr<AudioFilePlayback> playback = backend_();
    if (!playback || !playback->open(url.toLocalFile()))
        return;
    quint64 generation = ++generation_;
    QPointer<SimpleAudioPlayer> self(this);
    // The end may be reported on any thread; the stop runs on ours, after the report returned.
    auto ended = [self, generation] {
        QMetaObject::invokeMethod(
            self, [self, generation] {
                if (self && self->generation_ == generation)
                    self->stop();
            },
            Qt::QueuedConnection);
    };
    if (!playback->start(ended))
        return;
    playback_ = std::move(playback);
    playingUrl_ = url;
    emit playingUrlChanged();
    setProgress(0);
    timer_.start();
}

void SimpleAudioPlayer::stop()
{
    ++generation_;
    if (playback_) {
        playback_->stop();
        playback_.reset();
    }
    timer_.stop();
    // Published again even when idle, as a view may rely on hearing it.
    playingUrl_.clear();
    emit playingUrlChanged();
    setProgress(0);
}

void SimpleAudioPlayer::tick()
{
    if (!playback_)
        return;
    double length = playback_->duration();
    if (length > 0)
        setProgress(std::clamp(playback_->position() / length, 0.0, 1.0));
}

void SimpleAudioPlayer::setProgress(double value)
{
    bool changed = progress_ != value;
    progress_ = value;
    if (changed)
        emit progressChanged();
}

} // namespace rz
