#include "platform/audio/PulseStreamSupport.h"

#include "platform/audio/PulseErrorText.h"

namespace rz {

bool waitUntilStreamReady(PulseConnection& connection, pa_stream* stream, std::string& error)
{
    const bool settled = connection.waitFor([stream] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    PulseConnection::Lock lock(connection);
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        return true;
    pa_context* context = connection.context();
    error = !settled ? pulseErrorText(PA_ERR_TIMEOUT)
                     : pulseErrorText(context ? pa_context_errno(context) : PA_ERR_CONNECTIONTERMINATED);
    return false;
}

void releaseStream(PulseConnection& connection, pa_stream* stream)
{
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    if (connection.inLoopThread()) {
        pa_mainloop_api_once(
            connection.api(),
            [](pa_mainloop_api*, void* userdata) {
                auto* s = static_cast<pa_stream*>(userdata);
                pa_stream_disconnect(s);
                pa_stream_unref(s);
            },
            stream);
        return;
    }
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

std::chrono::nanoseconds streamLatency(pa_stream* stream)
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) != 0)
        return std::chrono::nanoseconds(0);
    const auto value = std::chrono::microseconds(usec);
    return negative ? -std::chrono::nanoseconds(value) : std::chrono::nanoseconds(value);
}

std::uint32_t bytesFor(std::chrono::milliseconds duration, const pa_sample_spec& spec)
{
    return std::uint32_t(pa_usec_to_bytes(pa_usec_t(duration.count()) * PA_USEC_PER_MSEC, &spec));
}

} // namespace rz
