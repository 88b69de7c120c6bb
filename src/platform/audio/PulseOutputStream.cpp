#include "platform/audio/PulseOutputStream.h"

#include "platform/audio/PulseErrorText.h"
#include "platform/audio/PulseStreamSupport.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace rz {

namespace {

using namespace std::chrono_literals;

constexpr auto serverBuffer = 40ms;
constexpr auto request = 10ms;

} // namespace

struct PulseOutputStream::Core : std::enable_shared_from_this<PulseOutputStream::Core> {
    struct Block {
        std::vector<float> samples;
        std::size_t offset = 0;
        Completion completion;
    };

    std::shared_ptr<PulseConnection> connection;
    AudioBackend::ChangeHandler onChange;
    RenderTap onRender;
    pa_sample_spec spec{};

    // With the loop lock held.
    pa_stream* stream = nullptr;
    bool ready = false;
    bool stopped = false;
    std::vector<float> scratch;

    std::mutex queueMutex;
    std::deque<Block> queue; // with queueMutex
    bool accepting = true;   // with queueMutex

    static void stateCallback(pa_stream* stream, void* userdata);
    static void writeCallback(pa_stream* stream, std::size_t bytes, void* userdata);
    static void movedCallback(pa_stream* stream, void* userdata);
};

void PulseOutputStream::Core::stateCallback(pa_stream* stream, void* userdata)
{
    auto core = static_cast<Core*>(userdata)->shared_from_this();
    core->connection->notify();
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        core->ready = true;
    } else if (!PA_STREAM_IS_GOOD(state) && core->ready && !core->stopped) {
        // The sink went away under us (or the server did): the owner rebuilds.
        core->ready = false;
        if (core->onChange)
            core->onChange();
    }
}

void PulseOutputStream::Core::movedCallback(pa_stream*, void* userdata)
{
    auto core = static_cast<Core*>(userdata)->shared_from_this();
    if (!core->stopped && core->onChange)
        core->onChange();
}

void PulseOutputStream::Core::writeCallback(pa_stream* stream, std::size_t bytes, void* userdata)
{
    // Keeps the core alive even if a completion below ends the stream's owner.
    auto core = static_cast<Core*>(userdata)->shared_from_this();
    if (core->stopped)
        return;
    const std::size_t count = bytes / sizeof(float);
    if (count == 0)
        return;
    core->scratch.assign(count, 0.0f);
    std::vector<Completion> finished;
    {
        std::lock_guard guard(core->queueMutex);
        std::size_t filled = 0;
        while (filled < count && !core->queue.empty()) {
            Block& block = core->queue.front();
            const std::size_t take = std::min(count - filled, block.samples.size() - block.offset);
            std::copy_n(block.samples.begin() + std::ptrdiff_t(block.offset), take, core->scratch.begin() + std::ptrdiff_t(filled));
            filled += take;
            block.offset += take;
            if (block.offset >= block.samples.size()) {
                if (block.completion)
                    finished.push_back(std::move(block.completion));
                core->queue.pop_front();
            }
        }
    }
    pa_stream_write(stream, core->scratch.data(), count * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    if (core->onRender) {
        // The latency counts to the end of what was just written; this block starts earlier.
        const auto blockLength = std::chrono::nanoseconds(std::int64_t(double(count) * 1e9 / core->spec.rate));
        core->onRender(core->scratch, std::max(std::chrono::nanoseconds(0), streamLatency(stream) - blockLength));
    }
    for (Completion& completion : finished)
        completion();
}

std::unique_ptr<PulseOutputStream> PulseOutputStream::open(std::shared_ptr<PulseConnection> connection,
                                                           const std::string& sink, double rate,
                                                           AudioBackend::ChangeHandler onChange, RenderTap onRender,
                                                           std::string& error)
{
    auto core = std::make_shared<Core>();
    core->connection = connection;
    core->onChange = std::move(onChange);
    core->onRender = std::move(onRender);
    core->spec = pa_sample_spec{PA_SAMPLE_FLOAT32NE, std::uint32_t(rate > 0 && rate < 1e6 ? rate : 0), 1};
    if (!pa_sample_spec_valid(&core->spec)) {
        error = pulseErrorText(PA_ERR_INVALID);
        return nullptr;
    }
    {
        PulseConnection::Lock lock(*connection);
        pa_context* context = connection->context();
        if (!context || pa_context_get_state(context) != PA_CONTEXT_READY) {
            error = pulseErrorText(PA_ERR_CONNECTIONREFUSED);
            return nullptr;
        }
        core->stream = pa_stream_new(context, "Telefonat", &core->spec, nullptr);
        if (!core->stream) {
            error = pulseErrorText(pa_context_errno(context));
            return nullptr;
        }
        pa_stream_set_state_callback(core->stream, &Core::stateCallback, core.get());
        pa_stream_set_write_callback(core->stream, &Core::writeCallback, core.get());
        pa_stream_set_moved_callback(core->stream, &Core::movedCallback, core.get());
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = bytesFor(serverBuffer, core->spec);
        // No prebuffering: the stream runs from the first request on, and a late frame plays
        // as silence instead of pausing the stream until a whole buffer has come together.
        attributes.prebuf = 0;
        attributes.minreq = bytesFor(request, core->spec);
        attributes.fragsize = std::uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                             | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(core->stream, sink.empty() ? nullptr : sink.c_str(), &attributes, flags, nullptr,
                                       nullptr)
            < 0) {
            error = pulseErrorText(pa_context_errno(context));
            releaseStream(*connection, core->stream);
            core->stream = nullptr;
            return nullptr;
        }
    }
    if (!waitUntilStreamReady(*connection, core->stream, error)) {
        PulseConnection::Lock lock(*connection);
        core->stopped = true;
        releaseStream(*connection, core->stream);
        core->stream = nullptr;
        return nullptr;
    }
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
    core_->queue.push_back(Core::Block{std::move(samples), 0, std::move(completion)});
}

void PulseOutputStream::stop()
{
    std::deque<Core::Block> dropped;
    {
        PulseConnection::Lock lock(*core_->connection);
        if (core_->stopped)
            return;
        core_->stopped = true;
        {
            std::lock_guard guard(core_->queueMutex);
            core_->accepting = false;
            dropped.swap(core_->queue);
        }
        releaseStream(*core_->connection, core_->stream);
        core_->stream = nullptr;
    }
    // `dropped` (and the owners its completions may hold) goes after the lock is released.
}

} // namespace rz
