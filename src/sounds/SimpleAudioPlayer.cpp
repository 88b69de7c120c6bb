#include "sounds/SimpleAudioPlayer.h"

#include "sounds/PulseAudioFilePlayback.h"

#include <mutex>

namespace rz {

namespace {

SimpleAudioPlayer::Backend& defaultBackend()
{
    static SimpleAudioPlayer::Backend backend;
    return backend;
}

} // namespace

// The player as workers and sound streams see it: they may report from any thread while the
// main thread destroys the player, so a report is posted with the lock held and the player
// forgets itself under the same lock. Qt drops what was posted to a player that is gone.
struct SimpleAudioPlayer::Link {
    std::mutex mutex;
    SimpleAudioPlayer* player = nullptr;

    void post(std::function<void(SimpleAudioPlayer&)> report)
    {
        std::lock_guard guard(mutex);
        if (SimpleAudioPlayer* to = player)
            QMetaObject::invokeMethod(to, [to, report = std::move(report)] { report(*to); }, Qt::QueuedConnection);
    }
};

SimpleAudioPlayer::SimpleAudioPlayer(QObject* parent) : SimpleAudioPlayer(Backend(), parent) {}

SimpleAudioPlayer::SimpleAudioPlayer(Backend backend, QObject* parent)
    : SimpleAudioPlayer(std::move(backend), threadPoolWork(), parent)
{
}

SimpleAudioPlayer::SimpleAudioPlayer(Backend backend, BackgroundWork work, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), work_(std::move(work)), link_(std::make_shared<Link>())
{
    if (!backend_)
        backend_ = defaultBackend();
    if (!backend_)
        backend_ = [] { return std::make_unique<PulseAudioFilePlayback>(); };
    if (!work_)
        work_ = threadPoolWork();
    link_->player = this;
    timer_.setInterval(tickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &SimpleAudioPlayer::tick);
}

SimpleAudioPlayer::~SimpleAudioPlayer()
{
    {
        std::lock_guard guard(link_->mutex);
        link_->player = nullptr;
    }
    // An open under way finishes on its worker and its result goes nowhere.
    if (playback_)
        playback_->stop();
}

void SimpleAudioPlayer::setDefaultBackend(Backend backend)
{
    defaultBackend() = std::move(backend);
}

void SimpleAudioPlayer::toggle(const QUrl& url)
{
    if ((!playingUrl_.isEmpty() && playingUrl_ == url) || (!openingUrl_.isEmpty() && openingUrl_ == url))
        stop();
    else
        play(url);
}

void SimpleAudioPlayer::play(const QUrl& url)
{
    stop();
    if (!url.isLocalFile())
        return;
    std::shared_ptr<AudioFilePlayback> playback = backend_();
    if (!playback)
        return;
    openingUrl_ = url;
    const quint64 generation = generation_;
    work_([link = link_, playback, url, generation] {
        const bool ok = playback->open(url.toLocalFile());
        link->post([playback, ok, url, generation](SimpleAudioPlayer& player) { player.opened(playback, ok, url, generation); });
    });
}

void SimpleAudioPlayer::opened(std::shared_ptr<AudioFilePlayback> playback, bool ok, const QUrl& url, quint64 generation)
{
    if (generation != generation_)
        return;
    openingUrl_.clear();
    if (!ok)
        return;
    // The end may be reported on any thread; the stop runs on ours, after the report returned.
    std::weak_ptr<Link> link = link_;
    auto ended = [link, generation] {
        if (auto alive = link.lock()) {
            alive->post([generation](SimpleAudioPlayer& player) {
                if (player.generation_ == generation)
                    player.stop();
            });
        }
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
    openingUrl_.clear();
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
