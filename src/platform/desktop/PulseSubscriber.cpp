/*
 * Runs a small state machine on the PulseAudio loop thread: connect, subscribe and call ready, or
 * call lost and arm a timer that connects again. The flag running_ gates each callback, and start,
 * stop and the callbacks touch it under the loop lock. At most one retry timer exists at a time.
 */
#include "platform/desktop/PulseSubscriber.h"

#include <climits>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace rz {

PulseSubscriber::PulseSubscriber(Options options, Handlers handlers)
    : options_(std::move(options)), handlers_(std::move(handlers)),
      connection_(PulseConnection::Options{.server = options_.server})
{
}

PulseSubscriber::~PulseSubscriber()
{
    stop();
}

void PulseSubscriber::start()
{
    PulseConnection::Lock lock(connection_);
    if (running_ || !connection_.api())
        return;
    running_ = true;
    // The listener goes in before connecting, so the first state change is not missed.
    connection_.setStateListener([this](pa_context_state_t state) { stateChanged(state); });
    connection_.startConnect();
}

void PulseSubscriber::stop()
{
    PulseConnection::Lock lock(connection_);
    // Cleared before disconnecting, so a state change caused by the disconnect neither calls lost
    // nor arms a new retry.
    running_ = false;
    if (retryEvent_) {
        connection_.api()->time_free(retryEvent_);
        retryEvent_ = nullptr;
    }
    connection_.disconnect();
}

void PulseSubscriber::stateChanged(pa_context_state_t state)
{
    if (!running_)
        return;
    pa_context* context = connection_.context();
    if (state == PA_CONTEXT_READY && context) {
        pa_context_set_subscribe_callback(context, &PulseSubscriber::event, this);
        if (pa_operation* op = pa_context_subscribe(context, options_.mask, nullptr, nullptr))
            pa_operation_unref(op);
        if (handlers_.ready)
            handlers_.ready(context);
        return;
    }
    // A first attempt that fails also lands here, so lost can run without an earlier ready.
    if (handlers_.lost)
        handlers_.lost();
    scheduleRetry();
}

void PulseSubscriber::scheduleRetry()
{
    if (!running_ || retryEvent_ || !connection_.api())
        return;
    timeval when;
    pa_gettimeofday(&when);
    // The delay is converted to microseconds: 2000 ms becomes 2,000,000.
    pa_timeval_add(&when, static_cast<pa_usec_t>(options_.retry.count()) * PA_USEC_PER_MSEC);
    retryEvent_ = connection_.api()->time_new(connection_.api(), &when, &PulseSubscriber::retryNow, this);
}

void PulseSubscriber::retryNow(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self)
{
    auto* s = static_cast<PulseSubscriber*>(self);
    api->time_free(event);
    // Forgotten before connecting, so that another failure can arm a new timer and stop() does not
    // free this one again.
    s->retryEvent_ = nullptr;
    if (s->running_)
        s->connection_.startConnect();
}

bool PulseSubscriber::ownStream(const pa_proplist* properties)
{
    if (!properties)
        return false;
    const char* pid = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    // The property is text, so the process id is compared as a decimal string.
    if (!pid || std::to_string(::getpid()) != pid)
        return false;
    // A server reached over the network also serves other computers, whose process ids
    // mean nothing here.
    const char* host = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_HOST);
    // Zero-filled and filled to one byte less than its size, so the name stays terminated even if
    // it is cut.
    char ours[HOST_NAME_MAX + 1] = {};
    // A stream that names no host is judged by its process id alone.
    return !host || (::gethostname(ours, sizeof ours - 1) == 0 && std::strcmp(host, ours) == 0);
}

void PulseSubscriber::event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self)
{
    auto* s = static_cast<PulseSubscriber*>(self);
    if (s->running_ && s->handlers_.event)
        s->handlers_.event(context, type, index);
}

} // namespace rz
