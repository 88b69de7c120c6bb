#include "platform/audio/PulseCaptureStream.h"

#include "platform/audio/PulseSinkClock.h"
#include "platform/audio/PulseStreamCore.h"
#include "platform/audio/PulseStreamSupport.h"

#include <cstring>

namespace rz {

namespace {

using namespace std::chrono_literals;

constexpr auto fragment = 20ms;

// A monitored sink this far ahead would hold back the microphone's first words.
constexpr auto farAhead = 500ms;

} // namespace

struct PulseCaptureStream::Core : PulseStreamCore {
    AudioBackend::BufferHandler onBuffer;

    static void readCallback(pa_stream* stream, std::size_t bytes, void* userdata);
};

void PulseCaptureStream::Core::readCallback(pa_stream* stream, std::size_t, void* userdata)
{
    auto core = reach<Core>(userdata);
    if (core->stopped)
        return;
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
    if (!spec || spec->channels == 0)
        return;
    std::vector<std::uint8_t> data;
    while (pa_stream_readable_size(stream) > 0) {
        const void* chunk = nullptr;
        std::size_t length = 0;
        if (pa_stream_peek(stream, &chunk, &length) < 0 || length == 0)
            break;
        const std::size_t at = data.size();
        data.resize(at + length); // a hole in the stream reads as silence
        if (chunk)
            std::memcpy(data.data() + at, chunk, length);
        pa_stream_drop(stream);
    }
    const std::size_t frameBytes = sizeof(float) * spec->channels;
    data.resize(data.size() - data.size() % frameBytes);
    if (data.empty())
        return;
    CaptureBuffer buffer = CaptureBuffer::fromFloatBytes(std::move(data), spec->channels, spec->rate);
    // The latency counts to the newest sample read; the block's first one was heard earlier.
    // A sink's monitor has what the sink mixed ahead before it is heard: its latency is below
    // zero by that much, and kept so.
    const auto blockLength = durationOf(buffer.frames, spec->rate);
    buffer.delay = streamLatency(stream) + blockLength;
    if (core->onBuffer)
        core->onBuffer(std::move(buffer));
}

std::unique_ptr<PulseCaptureStream> PulseCaptureStream::open(std::shared_ptr<PulseConnection> connection,
                                                             const std::string& source, AudioBackend::StreamFormat format,
                                                             AudioBackend::BufferHandler onBuffer,
                                                             AudioBackend::ChangeHandler onChange, std::string& error)
{
    auto core = std::make_shared<Core>();
    core->connection = connection;
    core->onBuffer = std::move(onBuffer);
    core->onChange = std::move(onChange);
    const bool ownRate = format.rate <= 0;
    const bool ownChannels = format.channels <= 0;
    // With the device's own rate or channels the server fills them in; these only size the
    // first fragment.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE,
                              ownRate ? 48000u : specRate(format.rate),
                              std::uint8_t(ownChannels ? 2 : format.channels <= int(PA_CHANNELS_MAX) ? format.channels : 0)};
    auto connect = [&](pa_stream* stream) {
        pa_stream_set_read_callback(stream, &Core::readCallback, core.get());
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(-1);
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = bytesFor(fragment, spec);
        int flags = PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE;
        if (ownRate)
            flags |= PA_STREAM_FIX_RATE;
        if (ownChannels)
            flags |= PA_STREAM_FIX_CHANNELS;
        return pa_stream_connect_record(stream, source.empty() ? nullptr : source.c_str(), &attributes,
                                        pa_stream_flags_t(flags));
    };
    if (!core->open("Mikrofon", spec, connect, error))
        return nullptr;
    // A microphone made of an idle sink's monitor delivers from the start, not after what the
    // sink rendered ahead.
    restartRecordedSinkIfFarAhead(*connection, core->stream, farAhead);
    return std::unique_ptr<PulseCaptureStream>(new PulseCaptureStream(std::move(core)));
}

PulseCaptureStream::~PulseCaptureStream()
{
    stop();
}

void PulseCaptureStream::stop()
{
    PulseConnection::Lock lock(*core_->connection);
    core_->stop();
}

} // namespace rz
