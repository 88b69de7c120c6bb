/*
 * Opens capture and output streams over one shared connection, made on first need. Each opening
 * goes through connection(), which checks or restores the link under the mutex; the stream itself
 * is opened after the mutex is released. Failure comes back as a null stream with an error text. A
 * one-off sound gives its stream to a timer on the connection's loop, which deletes it when its
 * time is up.
 */
#include "platform/audio/PulseAudioBackend.h"

#include "platform/audio/PulseCaptureStream.h"
#include "platform/audio/PulseErrorText.h"
#include "platform/audio/PulseLoopQueue.h"
#include "platform/audio/PulseOutputStream.h"

#include <pulse/rtclock.h>

namespace rz {

namespace {

std::shared_ptr<PulseConnection> makeConnection(const PulseAudioBackend::Options& options)
{
    std::function<void()> onLoopThread;
    // The hook is copied into the callback, so nothing there refers back to the backend or its
    // options.
    if (options.audioThread)
        onLoopThread = [hook = options.audioThread] { hook("reziziriza.pulse"); };
    return PulseConnection::shared(PulseConnection::Options{
        .server = options.server, .timeout = options.timeout, .onLoopThread = std::move(onLoopThread)});
}

} // namespace

// `options` is copied rather than moved: the sound server's argument reads it in the same call,
// and argument order is unspecified.
PulseAudioBackend::PulseAudioBackend(Options options)
    : PulseAudioBackend(options,
                        std::make_shared<PulseSoundServer>(PulseSoundServer::Options{
                            .server = options.server, .timeout = options.timeout,
                            .retryAfterFailure = options.retryAfterFailure}))
{
}

// `reconnect_` reads `options_`, not the parameter, which is already moved from; `options_` must
// stay declared before it.
PulseAudioBackend::PulseAudioBackend(Options options, std::shared_ptr<SoundServer> soundServer)
    : options_(std::move(options)), soundServer_(std::move(soundServer)), reconnect_(options_.retryAfterFailure)
{
}

PulseAudioBackend::~PulseAudioBackend() = default;

std::shared_ptr<PulseAudioBackend> PulseAudioBackend::system()
{
    // Plain `new`, because make_shared cannot reach the private constructor.
    static const std::shared_ptr<PulseAudioBackend> backend(
        new PulseAudioBackend(Options{}, PulseSoundServer::session()));
    return backend;
}

std::shared_ptr<PulseConnection> PulseAudioBackend::connection(std::string& error)
{
    // Held through the whole attempt, so a second caller waits for its outcome instead of starting
    // another. callClockQueue() waits as well.
    std::lock_guard guard(mutex_);
    if (!connection_)
        connection_ = makeConnection(options_);
    if (reconnect_.ensureConnected(*connection_))
        return connection_;
    // The same text whatever the cause, a timeout included.
    error = pulseErrorText(PA_ERR_CONNECTIONREFUSED);
    return nullptr;
}

std::shared_ptr<SerialQueue> PulseAudioBackend::callClockQueue()
{
    std::lock_guard guard(mutex_);
    // The connection keeps its loop through reconnects, so the queue holds as long as it does.
    if (!connection_)
        connection_ = makeConnection(options_);
    if (!callClockQueue_)
        callClockQueue_ = PulseLoopQueue::on(connection_, "reziziriza.pulse");
    return callClockQueue_;
}

std::unique_ptr<CaptureStream> PulseAudioBackend::openCapture(const std::string& source, StreamFormat format,
                                                              BufferHandler onBuffer, ChangeHandler onChange,
                                                              std::string& error)
{
    auto connected = connection(error);
    if (!connected)
        return nullptr;
    return PulseCaptureStream::open(std::move(connected), source, format, std::move(onBuffer), std::move(onChange), error);
}

std::unique_ptr<OutputStream> PulseAudioBackend::openOutput(const std::string& sink, double rate, ChangeHandler onChange,
                                                            OutputStream::RenderTap onRender, std::string& error)
{
    auto connected = connection(error);
    if (!connected)
        return nullptr;
    return PulseOutputStream::open(std::move(connected), sink, rate, std::move(onChange), std::move(onRender), error);
}

std::optional<std::string> PulseAudioBackend::playDetached(const std::string& sink, double rate,
                                                           std::vector<float> samples, std::chrono::milliseconds keepFor)
{
    std::string error;
    auto connected = connection(error);
    if (!connected)
        return error;
    // Nobody waits for a one-off sound: a roomy buffer keeps it whole on a loaded machine.
    std::unique_ptr<OutputStream> stream =
        PulseOutputStream::open(connected, sink, rate, nullptr, nullptr, error, std::chrono::milliseconds(100));
    if (!stream)
        return error;
    stream->schedule(std::move(samples), nullptr);
    // The stream ends by itself on the loop: the caller does not wait and holds nothing.
    auto expire = [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata) {
        // A time event that has fired is not freed by itself. This runs on the loop thread, which
        // owns the stream once it is released below.
        api->time_free(event);
        delete static_cast<OutputStream*>(userdata);
    };
    {
        // With the lock held the timer cannot fire before release(), even for a `keepFor` of 0;
        // otherwise both the timer and the unique_ptr would delete the stream.
        PulseConnection::Lock lock(*connected);
        pa_context* context = connected->context();
        // Microseconds on the monotonic clock: a `keepFor` of 1500 ms adds 1500000.
        const pa_usec_t end = pa_rtclock_now() + pa_usec_t(keepFor.count()) * PA_USEC_PER_MSEC;
        if (context && pa_context_rttime_new(context, end, expire, stream.get()))
            stream.release();
    }
    // Without a timer the sound is ended here rather than left to play on.
    return std::nullopt;
}

} // namespace rz
