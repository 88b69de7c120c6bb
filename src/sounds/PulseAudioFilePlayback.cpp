#include "sounds/PulseAudioFilePlayback.h"

#include "media/base/SIPError.h"
#include "media/sound/AudioFileDecoder.h"
#include "platform/audio/ClipSource.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace rz {

// The file's samples between the decoder and the speaker. The server's thread takes them
// (never waiting: a decode runs elsewhere); one background job at a time decodes further
// pieces, so the decoder is only ever used by one thread.
class PulseAudioFilePlayback::Feed : public ClipSource, public std::enable_shared_from_this<Feed> {
public:
    Feed(std::unique_ptr<AudioFileDecoder> decoder, BackgroundWork work)
        : decoder_(std::move(decoder)), work_(std::move(work)), rate_(decoder_->rate()),
          statedDuration_(decoder_->statedDuration())
    {
    }

    int rate() const { return rate_; }

    // Decodes up to `length` ahead; false when the file gave nothing at all.
    bool prime(std::chrono::milliseconds length)
    {
        decodeUpTo(samplesOf(length));
        std::lock_guard guard(mutex_);
        return total_ > 0;
    }

    // Keeps decoding ahead of the speaker from now on.
    void begin()
    {
        begun_ = true;
        requestRefill();
    }

    // Stops decoding ahead; a piece under way is finished and dropped.
    void cancel() { cancelled_ = true; }

    double duration() const
    {
        std::lock_guard guard(mutex_);
        if (complete_)
            return double(total_) / rate_;
        return statedDuration_;
    }

    std::size_t read(std::int16_t* into, std::size_t wanted) override
    {
        std::size_t taken = 0;
        bool low = false;
        {
            std::lock_guard guard(mutex_);
            taken = std::min(wanted, buffer_.size() - head_);
            std::copy_n(buffer_.data() + head_, taken, into);
            head_ += taken;
            low = !complete_ && buffer_.size() - head_ < samplesOf(refillBelow);
        }
        if (low)
            requestRefill();
        return taken;
    }

    bool complete() const override
    {
        std::lock_guard guard(mutex_);
        return complete_;
    }

private:
    std::size_t samplesOf(std::chrono::milliseconds length) const { return std::size_t(rate_) * std::size_t(length.count()) / 1000; }

    void requestRefill()
    {
        if (!begun_ || cancelled_ || refilling_.exchange(true))
            return;
        work_([self = shared_from_this()] {
            self->decodeUpTo(self->samplesOf(keepAhead));
            self->refilling_ = false;
        });
    }

    // Decodes pieces until `ahead` samples wait or the file has ended.
    void decodeUpTo(std::size_t ahead)
    {
        const std::size_t piece = samplesOf(std::chrono::milliseconds(250));
        TelephoneAudio::Samples decoded;
        for (;;) {
            {
                std::lock_guard guard(mutex_);
                if (complete_ || buffer_.size() - head_ >= ahead)
                    return;
            }
            if (cancelled_)
                return;
            decoded.clear();
            bool more = false;
            try {
                more = decoder_->read(decoded, piece);
            } catch (const SIPError&) {
                // A file that cannot be read further ends where it broke off.
            }
            std::lock_guard guard(mutex_);
            if (head_ > 0 && head_ >= buffer_.size() / 2) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(head_));
                head_ = 0;
            }
            buffer_.insert(buffer_.end(), decoded.begin(), decoded.end());
            total_ += decoded.size();
            complete_ = !more;
        }
    }

    std::unique_ptr<AudioFileDecoder> decoder_; // by one thread at a time: open, then one job
    BackgroundWork work_;
    const int rate_;
    const double statedDuration_;
    std::atomic<bool> begun_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> refilling_{false};

    mutable std::mutex mutex_;
    TelephoneAudio::Samples buffer_; // with mutex_, and what follows
    std::size_t head_ = 0;
    std::size_t total_ = 0;
    bool complete_ = false;
};

PulseAudioFilePlayback::PulseAudioFilePlayback(std::shared_ptr<PulseClipPlayer> clips, BackgroundWork work)
    : clips_(std::move(clips)), work_(std::move(work))
{
}

PulseAudioFilePlayback::~PulseAudioFilePlayback()
{
    stop();
}

bool PulseAudioFilePlayback::open(const QString& path)
{
    stop();
    feed_.reset();
    if (!QFileInfo(path).isFile())
        return false;
    try {
        auto decoder = std::make_unique<AudioFileDecoder>(std::filesystem::path(path.toStdString()), 8000, 48000);
        auto feed = std::make_shared<Feed>(std::move(decoder), work_);
        if (!feed->prime(firstPiece))
            return false;
        feed_ = std::move(feed);
    } catch (const SIPError&) {
        return false;
    }
    return true;
}

bool PulseAudioFilePlayback::start(std::function<void()> ended)
{
    stop();
    if (!feed_)
        return false;
    clip_ = clips_->playStream(feed_, feed_->rate(), std::move(ended));
    started_ = std::chrono::steady_clock::now();
    if (clip_ != 0)
        feed_->begin();
    return clip_ != 0;
}

void PulseAudioFilePlayback::stop()
{
    if (clip_ != 0) {
        clips_->stop(clip_);
        feed_->cancel();
    }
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
    return feed_ ? feed_->duration() : 0;
}

} // namespace rz
