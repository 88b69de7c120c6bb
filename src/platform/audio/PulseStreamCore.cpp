#include "platform/audio/PulseStreamCore.h"

#include "platform/audio/PulseErrorText.h"

namespace rz {

namespace {

// Waits (bounded by the connection's timeout, without the loop lock) until `stream` is ready.
// Returns false with a German `error` when it failed or did not get ready in time. The stream's
// state callback calls connection.notify().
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

// With the loop lock held: detaches every callback and ends the stream. On the loop thread
// the stream is ended from a deferred step instead, as this may run inside one of the
// stream's own callbacks.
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

} // namespace

bool PulseStreamCore::open(const char* name, const pa_sample_spec& spec,
                           const std::function<int(pa_stream*)>& connect, std::string& error)
{
    if (!pa_sample_spec_valid(&spec)) {
        error = pulseErrorText(PA_ERR_INVALID);
        return false;
    }
    {
        PulseConnection::Lock lock(*connection);
        if (!connection->contextReady()) {
            error = pulseErrorText(PA_ERR_CONNECTIONREFUSED);
            return false;
        }
        pa_context* context = connection->context();
        stream = pa_stream_new(context, name, &spec, nullptr);
        if (!stream) {
            error = pulseErrorText(pa_context_errno(context));
            return false;
        }
        pa_stream_set_state_callback(stream, &PulseStreamCore::stateCallback, this);
        pa_stream_set_moved_callback(stream, &PulseStreamCore::movedCallback, this);
        if (connect(stream) < 0) {
            error = pulseErrorText(pa_context_errno(context));
            stop();
            return false;
        }
    }
    if (!waitUntilStreamReady(*connection, stream, error)) {
        PulseConnection::Lock lock(*connection);
        stop();
        return false;
    }
    return true;
}

bool PulseStreamCore::stop()
{
    if (stopped)
        return false;
    stopped = true;
    releaseStream(*connection, stream);
    stream = nullptr;
    return true;
}

void PulseStreamCore::stateCallback(pa_stream* stream, void* userdata)
{
    auto core = reach<PulseStreamCore>(userdata);
    core->connection->notify();
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        core->ready = true;
    } else if (!PA_STREAM_IS_GOOD(state) && core->ready && !core->stopped) {
        // The device went away under us (or the server did): the owner rebuilds.
        core->ready = false;
        if (core->onChange)
            core->onChange();
    }
}

void PulseStreamCore::movedCallback(pa_stream*, void* userdata)
{
    auto core = reach<PulseStreamCore>(userdata);
    if (!core->stopped && core->onChange)
        core->onChange();
}

} // namespace rz
