#include "platform/audio/PulseClipPlayer.h"

#include "platform/audio/ClipSource.h"

#include "platform/audio/PulseReconnect.h"
#include "platform/audio/PulseStreamCore.h"
#include "platform/audio/PulseStreamSupport.h"
#include "platform/engine/AsioQueue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace rz {

namespace {

using namespace std::chrono_literals;

// Small enough that a volume change or a stop is heard at once, large enough that a loaded
// machine does not starve the stream.
constexpr auto serverBuffer = 100ms;
constexpr auto request = 20ms;

struct ClipStream;
void tellPlayedOut(ClipStream& clip);

// One clip's stream. The player's thread opens and closes it; the server's thread writes it.
struct ClipStream : PulseStreamCore {
    ClipPlayer::ClipId id = 0;
    // Either the whole clip or a source that hands it out as it plays.
    std::shared_ptr<const ClipPlayer::Samples> samples;
    std::shared_ptr<ClipSource> source;
    bool loop = false;
    std::atomic<float> gain{1.0f};
    // stop() was called: nothing more is written until the stream is closed.
    std::atomic<bool> silenced{false};
    std::function<void(ClipPlayer::ClipId)> onFirstBuffer;
    std::function<void(ClipPlayer::ClipId)> onEnded;
    int rate = ClipPlayer::sampleRate;
    // Told once, when the clip has played out or cannot play; never after stop().
    std::function<void()> playedOut;
    std::atomic<bool> told{false};

    // With the loop lock held.
    std::size_t position = 0;
    bool firstWritten = false;
    bool draining = false;
    std::vector<std::int16_t> scratch;

    static void writeCallback(pa_stream* stream, std::size_t bytes, void* userdata);
    static void drainCallback(pa_stream* stream, int success, void* userdata);
    // Fills the scratch buffer with up to `wanted` samples; how many, and whether the clip
    // has given its last.
    std::size_t fillFromSamples(std::size_t wanted, bool& last);
    std::size_t fillFromSource(std::size_t wanted, bool& last);
    void ended();
};

std::size_t ClipStream::fillFromSamples(std::size_t wanted, bool& last)
{
    const ClipPlayer::Samples& all = *samples;
    std::size_t filled = 0;
    while (filled < wanted) {
        if (position >= all.size()) {
            if (!loop)
                break;
            position = 0;
        }
        const std::size_t take = std::min(wanted - filled, all.size() - position);
        std::copy_n(all.data() + position, take, scratch.data() + filled);
        filled += take;
        position += take;
    }
    last = !loop && position >= all.size();
    return filled;
}

std::size_t ClipStream::fillFromSource(std::size_t wanted, bool& last)
{
    // Asked first: complete before the read means a short read is the end.
    const bool complete = source->complete();
    std::size_t filled = source->read(scratch.data(), wanted);
    last = complete && filled < wanted;
    if (!last && filled < wanted) {
        // The source fell behind: silence keeps the stream going until it catches up.
        std::fill(scratch.begin() + std::ptrdiff_t(filled), scratch.begin() + std::ptrdiff_t(wanted), std::int16_t(0));
        filled = wanted;
    }
    return filled;
}

void tellPlayedOut(ClipStream& clip)
{
    if (clip.playedOut && !clip.silenced && !clip.told.exchange(true))
        clip.playedOut();
}

void ClipStream::writeCallback(pa_stream* stream, std::size_t bytes, void* userdata)
{
    auto core = reach<ClipStream>(userdata);
    if (core->stopped || core->draining || core->silenced)
        return;
    const std::size_t wanted = bytes / sizeof(std::int16_t);
    const float gain = core->gain;
    core->scratch.resize(wanted);
    bool last = false;
    const std::size_t filled = core->source ? core->fillFromSource(wanted, last) : core->fillFromSamples(wanted, last);
    if (gain != 1.0f) {
        for (std::size_t i = 0; i < filled; ++i)
            core->scratch[i] = std::int16_t(std::lrint(float(core->scratch[i]) * gain));
    }
    if (filled > 0)
        pa_stream_write(stream, core->scratch.data(), filled * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE);
    if (!core->firstWritten) {
        core->firstWritten = true;
        if (core->onFirstBuffer)
            core->onFirstBuffer(core->id);
    }
    if (last) {
        // Everything is written: the stream ends once the server has played it out.
        core->draining = true;
        if (pa_operation* drain = pa_stream_drain(stream, &ClipStream::drainCallback, core.get()))
            pa_operation_unref(drain);
        else
            core->ended();
    }
}

void ClipStream::drainCallback(pa_stream*, int, void* userdata)
{
    // Closing the stream cancels this callback; once it runs, the stream is still open.
    reach<ClipStream>(userdata)->ended();
}

void ClipStream::ended()
{
    stop();
    if (onEnded)
        onEnded(id);
    tellPlayedOut(*this);
}

} // namespace

struct PulseClipPlayer::Impl {
    explicit Impl(Options o) : options(std::move(o)), reconnect(options.retryAfterFailure) {}

    Options options;

    std::mutex mutex;
    std::map<ClipId, std::shared_ptr<ClipStream>> clips; // with mutex; never with the loop lock taken after it
    ClipId lastId = 0;                                    // with mutex

    // On the player's thread only.
    std::shared_ptr<PulseConnection> connection;
    PulseReconnect reconnect;

    // Last, so that the thread ends before the rest goes.
    std::unique_ptr<AsioQueue> queue = std::make_unique<AsioQueue>("reziziriza.clips");

    void forget(ClipId id)
    {
        std::shared_ptr<ClipStream> gone;
        std::lock_guard guard(mutex);
        if (auto found = clips.find(id); found != clips.end()) {
            gone = std::move(found->second);
            clips.erase(found);
        }
    }

    void open(const std::shared_ptr<ClipStream>& clip, const std::weak_ptr<Impl>& self)
    {
        if (clip->silenced)
            return;
        if (!connection)
            connection = PulseConnection::shared(
                PulseConnection::Options{.server = options.server, .timeout = options.timeout});
        if (!reconnect.ensureConnected(*connection)) {
            forget(clip->id);
            tellPlayedOut(*clip);
            return;
        }
        clip->connection = connection;
        clip->onEnded = [self](ClipId id) {
            if (auto alive = self.lock())
                alive->forget(id);
        };
        const pa_sample_spec spec{PA_SAMPLE_S16NE, std::uint32_t(clip->rate), 1};
        auto connect = [&](pa_stream* stream) {
            pa_stream_set_write_callback(stream, &ClipStream::writeCallback, clip.get());
            pa_buffer_attr attributes{};
            attributes.maxlength = std::uint32_t(-1);
            attributes.tlength = bytesFor(serverBuffer, spec);
            attributes.prebuf = std::uint32_t(-1);
            attributes.minreq = bytesFor(request, spec);
            attributes.fragsize = std::uint32_t(-1);
            return pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
        };
        std::string error;
        if (!clip->open("Klang", spec, connect, error)) {
            forget(clip->id);
            tellPlayedOut(*clip);
        }
    }

    // Ends the clip's stream; the server drops what it still holds of it.
    static void close(const std::shared_ptr<ClipStream>& clip)
    {
        if (!clip->connection)
            return;
        PulseConnection::Lock lock(*clip->connection);
        clip->stop();
    }
};

PulseClipPlayer::PulseClipPlayer(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}

PulseClipPlayer::~PulseClipPlayer()
{
    // The thread first (it may be connecting), then every stream still open.
    impl_->queue.reset();
    std::map<ClipId, std::shared_ptr<ClipStream>> open;
    {
        std::lock_guard guard(impl_->mutex);
        std::swap(open, impl_->clips);
    }
    for (auto& [id, clip] : open)
        Impl::close(clip);
}

std::shared_ptr<PulseClipPlayer> PulseClipPlayer::system()
{
    static const auto player = std::make_shared<PulseClipPlayer>(Options{});
    return player;
}

ClipPlayer::ClipId PulseClipPlayer::play(std::shared_ptr<const Samples> samples, bool loop, float volume)
{
    return start(std::move(samples), {}, loop, volume, sampleRate, {});
}

ClipPlayer::ClipId PulseClipPlayer::playOnce(std::shared_ptr<const Samples> samples, int rate, std::function<void()> playedOut)
{
    if (rate < 8000 || rate > 48000)
        return 0;
    return start(std::move(samples), {}, false, 1.0f, rate, std::move(playedOut));
}

ClipPlayer::ClipId PulseClipPlayer::playStream(std::shared_ptr<ClipSource> source, int rate, std::function<void()> playedOut)
{
    if (!source || rate < 8000 || rate > 48000)
        return 0;
    return start({}, std::move(source), false, 1.0f, rate, std::move(playedOut));
}

ClipPlayer::ClipId PulseClipPlayer::start(std::shared_ptr<const Samples> samples, std::shared_ptr<ClipSource> source, bool loop,
                                          float volume, int rate, std::function<void()> playedOut)
{
    if (!source && (!samples || samples->empty()))
        return 0;
    auto clip = std::make_shared<ClipStream>();
    clip->rate = rate;
    clip->playedOut = std::move(playedOut);
    clip->samples = std::move(samples);
    clip->source = std::move(source);
    clip->loop = loop;
    clip->gain = clampedVolume(volume);
    clip->onFirstBuffer = impl_->options.onFirstBuffer;
    {
        std::lock_guard guard(impl_->mutex);
        clip->id = ++impl_->lastId;
        impl_->clips[clip->id] = clip;
    }
    std::weak_ptr<Impl> self = impl_;
    impl_->queue->post([self, clip] {
        if (auto impl = self.lock())
            impl->open(clip, self);
    });
    return clip->id;
}

void PulseClipPlayer::setVolume(ClipId id, float volume)
{
    std::lock_guard guard(impl_->mutex);
    if (auto found = impl_->clips.find(id); found != impl_->clips.end())
        found->second->gain = clampedVolume(volume);
}

void PulseClipPlayer::stop(ClipId id)
{
    std::shared_ptr<ClipStream> clip;
    {
        std::lock_guard guard(impl_->mutex);
        auto found = impl_->clips.find(id);
        if (found == impl_->clips.end())
            return;
        clip = std::move(found->second);
        impl_->clips.erase(found);
    }
    // Nothing more is written from now on; the stream itself is closed on the player's thread,
    // after an open still under way.
    clip->silenced = true;
    impl_->queue->post([clip] { Impl::close(clip); });
}

bool PulseClipPlayer::isPlaying(ClipId id) const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->clips.count(id) > 0;
}

} // namespace rz
