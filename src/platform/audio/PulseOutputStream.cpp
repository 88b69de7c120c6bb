#include "platform/audio/PulseOutputStream.h"

#include "platform/audio/PulseSinkClock.h"
#include "platform/audio/PulseStreamCore.h"
#include "platform/audio/PulseStreamSupport.h"
#include "platform/audio/ScheduledBlocks.h"
#include "platform/audio/SpeakerPacing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

namespace rz {

namespace pulse_output_stream {

using namespace std::chrono_literals;

// The server asks for more each time this much has played.
constexpr auto request = 10ms;

// A call's stream: the sink renders this far ahead of what is heard. The server sets the sink
// to the lowest latency any of its streams asks for and wakes (resamples, mixes, and feeds the
// sink's monitor, and whoever records that) once per latency, so a sink left at its floor
// (half a millisecond for a null sink) costs it thousands of wake-ups a second for the call;
// 4 ms costs an eighth of those, and adds a few milliseconds to what the caller hears.
// The server gives the sink (tlength - 2 minreq) / 2 of the stream's target, so the target
// and the request size below set the sink's latency. What the stream holds is the pacing's
// (below): its frames come from the playout clock, not from the server's requests. Each
// request still wakes our loop, so the server is asked for one only every 200 ms.
constexpr auto callSinkLatency = 4ms;
constexpr auto callRequest = 200ms;

// A sink this far ahead of a call's stream would hold back the caller's first words.
constexpr auto farAhead = 500ms;

// A call's frames go to the server as the playout clock has them (SpeakerPacing): before
// each, the server keeps a margin of a few milliseconds, which a late frame may use up. The
// sink takes a whole latency at once, earlier than a steady reading of its position says, so
// the margin is that latency and 2 ms more.
// Where a machine keeps frames later than that, the margin grows, and it comes back down
// after five seconds without the server running dry.
constexpr auto callMargin = callSinkLatency + 2ms;
constexpr auto callMarginStep = 2ms;
constexpr auto callMaxMargin = callMargin + 8ms;
constexpr auto callWindow = 500ms;
constexpr std::size_t callCleanWindows = 10;
constexpr auto callFade = 2ms;

// More than this waiting at the server means the device has stopped taking what it is given:
// frames are let go uncompleted, which lets the owner see the stall and rebuild.
constexpr auto stalledFill = 500ms;

// With the loop lock held: the samples written to `stream` that the device has not taken yet,
// below zero when it ran out that long ago; nothing while the server has not told. (The
// stream's latency cannot say: it stops at zero when the stream has run dry.)
std::optional<std::ptrdiff_t> serverFill(pa_stream* stream)
{
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    // A reading from before the stream played cannot be carried forward to now.
    if (!timing || !timing->playing || timing->write_index_corrupt || timing->read_index_corrupt)
        return std::nullopt;
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
    if (!spec)
        return std::nullopt;
    // The device has gone on taking samples since the server read its position.
    const pa_usec_t since = pa_timeval_age(&timing->timestamp) + timing->transport_usec;
    const double read = double(timing->read_index) + double(pa_usec_to_bytes(since, spec));
    return std::ptrdiff_t(std::floor((double(timing->write_index) - read) / double(pa_frame_size(spec))));
}

} // namespace pulse_output_stream

struct PulseOutputStream::Core : PulseStreamCore {
    RenderTap onRender;
    pa_sample_spec spec{};
    std::vector<float> scratch; // with the loop lock held

    // A call's stream writes each frame as it comes; with the loop lock held.
    std::optional<SpeakerPacing> pacing;
    bool placed = false; // a frame has been written
    // The pacing's count of frames that found the server dry, for readers without the lock.
    std::atomic<std::size_t> underruns{0};

    // Any other stream answers the server's requests from a queue.
    std::mutex queueMutex;
    ScheduledBlocks queue; // with queueMutex
    bool accepting = true; // with queueMutex

    // Returns whether the frame went to the server.
    bool write(std::vector<float> samples);
    static void writeCallback(pa_stream* stream, std::size_t bytes, void* userdata);
};

bool PulseOutputStream::Core::write(std::vector<float> samples)
{
    using namespace pulse_output_stream;
    if (stopped || !ready || !stream)
        return false;
    const double rate = spec.rate;
    const std::optional<std::ptrdiff_t> fill = serverFill(stream);
    if (fill && *fill > std::ptrdiff_t(framesFor(stalledFill, rate)))
        return false;
    const SpeakerPacing::Plan plan = pacing->next(fill, samples.size());
    underruns.store(pacing->dryFrames(), std::memory_order_relaxed);
    if (plan.cut > 0)
        samples = pacing->cut(samples, plan.cut);
    const auto margin = std::ptrdiff_t(pacing->margin());
    std::ptrdiff_t ahead; // samples before the frame's first one is taken by the device
    if (!fill && !placed) {
        // The stream has played silence since it started, for a time not known yet: the first
        // frame goes a margin after where the device is now, wherever that is.
        pa_stream_write(stream, samples.data(), samples.size() * sizeof(float), nullptr,
                        std::int64_t(margin) * std::int64_t(sizeof(float)), PA_SEEK_RELATIVE_ON_READ);
        // That leaves the write position unknown here until the server tells it again.
        if (pa_operation* update = pa_stream_update_timing_info(stream, nullptr, nullptr))
            pa_operation_unref(update);
        ahead = margin;
    } else {
        pa_stream_write(stream, samples.data(), samples.size() * sizeof(float), nullptr,
                        std::int64_t(plan.skip) * std::int64_t(sizeof(float)), PA_SEEK_RELATIVE);
        ahead = fill ? *fill + plan.skip : margin;
    }
    placed = true;
    if (onRender) {
        // The echo canceller hears the silence the device plays for a gap, then the frame.
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        const auto sink = std::chrono::microseconds(timing ? timing->sink_usec : 0);
        if (plan.skip > 0) {
            scratch.assign(std::min(std::size_t(plan.skip), std::size_t(rate)), 0.0f);
            onRender(scratch, sink + durationOf(std::size_t(std::max<std::ptrdiff_t>(0, ahead - plan.skip)), rate));
        }
        onRender(samples, sink + durationOf(std::size_t(std::max<std::ptrdiff_t>(0, ahead)), rate));
    }
    return true;
}

void PulseOutputStream::Core::writeCallback(pa_stream* stream, std::size_t bytes, void* userdata)
{
    // Keeps the core alive even if a completion below ends the stream's owner.
    auto core = reach<Core>(userdata);
    if (core->stopped)
        return;
    const std::size_t count = bytes / sizeof(float);
    if (count == 0)
        return;
    core->scratch.resize(count);
    std::vector<Completion> finished;
    {
        std::lock_guard guard(core->queueMutex);
        core->queue.fill(core->scratch, finished);
    }
    pa_stream_write(stream, core->scratch.data(), count * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    if (core->onRender) {
        // The latency counts to the end of what was just written; this block starts earlier.
        const auto blockLength = durationOf(count, core->spec.rate);
        core->onRender(core->scratch, std::max(std::chrono::nanoseconds(0), streamLatency(stream) - blockLength));
    }
    for (Completion& completion : finished)
        completion();
}

std::unique_ptr<PulseOutputStream> PulseOutputStream::open(std::shared_ptr<PulseConnection> connection,
                                                           const std::string& sink, double rate,
                                                           AudioBackend::ChangeHandler onChange, RenderTap onRender,
                                                           std::string& error, std::chrono::milliseconds serverBuffer)
{
    using namespace pulse_output_stream;
    auto core = std::make_shared<Core>();
    core->connection = connection;
    core->onChange = std::move(onChange);
    core->onRender = std::move(onRender);
    core->spec = pa_sample_spec{PA_SAMPLE_FLOAT32NE, specRate(rate), 1};
    if (serverBuffer <= callBuffer) {
        // A call's frames come from the playout clock: each goes to the server as it comes,
        // and no queue of ours holds it back until the server asks.
        const auto samples = [&](std::chrono::milliseconds d) { return framesFor(d, core->spec.rate); };
        core->pacing.emplace(SpeakerPacing::Settings{.margin = samples(callMargin), .step = samples(callMarginStep),
                                                     .maxMargin = samples(callMaxMargin), .window = samples(callWindow),
                                                     .cleanWindows = callCleanWindows, .fade = samples(callFade)});
    }
    auto connect = [&](pa_stream* stream) {
        if (!core->pacing)
            pa_stream_set_write_callback(stream, &Core::writeCallback, core.get());
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        // No prebuffering: the stream runs from the first request on, and a late frame plays
        // as silence instead of pausing the stream until a whole buffer has come together.
        attributes.prebuf = 0;
        if (serverBuffer <= callBuffer) {
            // The server gives the sink (tlength - 2 minreq) / 2 of what is asked for here.
            attributes.tlength = bytesFor(2 * callSinkLatency + 2 * callRequest, core->spec);
            attributes.minreq = bytesFor(callRequest, core->spec);
        } else {
            attributes.tlength = bytesFor(serverBuffer, core->spec);
            attributes.minreq = bytesFor(std::min<std::chrono::milliseconds>(request, serverBuffer / 2), core->spec);
        }
        attributes.fragsize = std::uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                             | PA_STREAM_AUTO_TIMING_UPDATE);
        return pa_stream_connect_playback(stream, sink.empty() ? nullptr : sink.c_str(), &attributes, flags, nullptr,
                                          nullptr);
    };
    if (!core->open("Telefonat", core->spec, connect, error))
        return nullptr;
    if (serverBuffer <= callBuffer) {
        // A call's first words must sound as they come, not after what an idle sink rendered ahead.
        restartPlaybackSinkIfFarAhead(*connection, core->stream, farAhead);
        // The first frame goes a margin ahead of where the device is: by a reading of now, not
        // the one the stream got when it became ready (before the sink's restart, when it had
        // not played yet).
        pa_operation* update = nullptr;
        {
            PulseConnection::Lock lock(*connection);
            update = pa_stream_update_timing_info(
                core->stream, [](pa_stream*, int, void* c) { static_cast<PulseConnection*>(c)->notify(); },
                connection.get());
        }
        connection->finish(update);
    }
    return std::unique_ptr<PulseOutputStream>(new PulseOutputStream(std::move(core)));
}

PulseOutputStream::~PulseOutputStream()
{
    stop();
}

void PulseOutputStream::schedule(std::vector<float> samples, Completion completion)
{
    if (core_->pacing) {
        if (samples.empty())
            return;
        bool written;
        {
            PulseConnection::Lock lock(*core_->connection);
            written = core_->write(std::move(samples));
        }
        // The frame is at the server, which plays it in turn.
        if (written && completion)
            completion();
        return;
    }
    std::lock_guard guard(core_->queueMutex);
    if (!core_->accepting || samples.empty())
        return;
    core_->queue.push(std::move(samples), std::move(completion));
}

std::size_t PulseOutputStream::underruns() const
{
    return core_->underruns.load(std::memory_order_relaxed);
}

void PulseOutputStream::stop()
{
    ScheduledBlocks dropped;
    {
        PulseConnection::Lock lock(*core_->connection);
        if (!core_->stop())
            return;
        std::lock_guard guard(core_->queueMutex);
        core_->accepting = false;
        std::swap(dropped, core_->queue);
    }
    // `dropped` (and the owners its completions may hold) goes after the lock is released.
}

} // namespace rz
