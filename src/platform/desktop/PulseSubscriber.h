#pragma once

#include "platform/audio/PulseConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace rz {

// A PulseAudio connection that follows the server's events and keeps itself up: it connects
// without waiting, subscribes, and when the server goes away (or is not there yet) tries
// again after `retry`. The handlers run on the connection's loop thread with its lock held,
// and never after stop() has returned.
class PulseSubscriber {
public:
    struct Options {
        std::string server; // empty: the session's own server
        pa_subscription_mask_t mask = PA_SUBSCRIPTION_MASK_NULL;
        std::chrono::milliseconds retry{2000};
    };
    struct Handlers {
        std::function<void(pa_context*)> ready; // connected (again) and subscribed
        std::function<void()> lost;             // the server went away
        std::function<void(pa_context*, pa_subscription_event_type_t, std::uint32_t index)> event;
    };

    PulseSubscriber(Options options, Handlers handlers);
    ~PulseSubscriber();
    PulseSubscriber(const PulseSubscriber&) = delete;
    PulseSubscriber& operator=(const PulseSubscriber&) = delete;

    // Returns at once; not on the loop thread.
    void start();
    void stop();
    PulseConnection& connection() { return connection_; }

    // Whether a stream with these properties was opened by this process.
    static bool ownStream(const pa_proplist* properties);

private:
    void stateChanged(pa_context_state_t state);
    void scheduleRetry();
    static void retryNow(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self);
    static void event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);

    Options options_;
    Handlers handlers_;
    bool running_ = false; // with the loop lock
    pa_time_event* retryEvent_ = nullptr;
    // Last, so that it goes first: its loop thread must stop before the fields above go.
    PulseConnection connection_;
};

} // namespace rz
