#include "platform/audio/PulseOutputStream.h"

#include "platform/audio/PulseSinkClock.h"
#include "platform/audio/PulseStreamCore.h"
#include "platform/audio/PulseStreamSupport.h"
#include "platform/audio/ScheduledBlocks.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rz {

namespace {

using namespace std::chrono_literals;

// The server asks for more each time this much has played.
constexpr auto request = 10ms;

// A call's stream: the sink renders this far ahead of what is heard, and the server asks for
// more once this much has played. The server sets the sink to the lowest latency any of its
// streams asks for and wakes (resamples, mixes, and feeds the sink's monitor) once per
// latency, so a sink left at its floor (half a millisecond for a null sink) costs it thousands
// of wake-ups a second for the call. The stream keeps the sink's latency plus two requests.
// What the sink has rendered is no cushion against a late answer, only what waits in the
// stream is: a longer sink latency with smaller requests (8 ms and 1 ms were tried) keeps as
// much waiting but leaves a late answer less time, and a loaded machine hears gaps. A sink of
// 2 ms with requests of 8 ms keeps the cushion and the delay of requests of 10 ms with a sink
// at its floor, at a quarter of the sink's wake-ups.
constexpr auto callSinkLatency = 2ms;
constexpr auto callRequest = 8ms;

// A sink this far ahead of a call's stream would hold back the caller's first words.
constexpr auto farAhead = 500ms;

} // namespace

struct PulseOutputStream::Core : PulseStreamCore {
    RenderTap onRender;
    pa_sample_spec spec{};
    std::vector<float> scratch; // with the loop lock held

    std::mutex queueMutex;
    ScheduledBlocks queue; // with queueMutex
    bool accepting = true; // with queueMutex

    static void writeCallback(pa_stream* stream, std::size_t bytes, void* userdata);
};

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
    auto core = std::make_shared<Core>();
    core->connection = connection;
    core->onChange = std::move(onChange);
    core->onRender = std::move(onRender);
    core->spec = pa_sample_spec{PA_SAMPLE_FLOAT32NE, specRate(rate), 1};
    if (serverBuffer <= callBuffer) {
        // A call's frames come from the playout clock, not from these requests: what piles
        // up between the two clocks goes, down to a few milliseconds.
        const auto samples = [&](std::chrono::milliseconds d) { return std::size_t(double(core->spec.rate) * double(d.count()) / 1000); };
        core->queue.keepShort({.margin = samples(3ms), .step = samples(2ms), .maxMargin = samples(10ms),
                               .window = samples(500ms), .fade = samples(2ms)});
    }
    auto connect = [&](pa_stream* stream) {
        pa_stream_set_write_callback(stream, &Core::writeCallback, core.get());
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        // No prebuffering: the stream runs from the first request on, and a late frame plays
        // as silence instead of pausing the stream until a whole buffer has come together.
        attributes.prebuf = 0;
        if (serverBuffer <= callBuffer) {
            // The server gives the sink (tlength - 2 minreq) / 2 of what is asked for here and
            // keeps the sink's latency plus two requests in the stream.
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
    // A call's first words must sound as they come, not after what an idle sink rendered ahead.
    if (serverBuffer <= callBuffer)
        restartPlaybackSinkIfFarAhead(*connection, core->stream, farAhead);
    return std::unique_ptr<PulseOutputStream>(new PulseOutputStream(std::move(core)));
}

PulseOutputStream::~PulseOutputStream()
{
    stop();
}

void PulseOutputStream::schedule(std::vector<float> samples, Completion completion)
{
    std::lock_guard guard(core_->queueMutex);
    if (!core_->accepting || samples.empty())
        return;
    core_->queue.push(std::move(samples), std::move(completion));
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
