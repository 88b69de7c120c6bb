#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace rz {

// One client connection to PulseAudio (or pipewire-pulse): a threaded main loop with its own
// thread ("reziziriza.pulse") and a context on it. Every wait is bounded, a server is never
// started on demand, and nothing here throws.
//
// PulseAudio objects may only be touched while holding the loop's lock (a Lock) or inside
// PulseAudio callbacks, which run on the loop thread with the lock held. Callbacks wake
// waiting threads with notify(); waitFor() re-checks its condition under the lock after each
// wake-up, so the waiting thread never holds the lock while it sleeps.
//
// Typical request:
//     { PulseConnection::Lock lock(connection);
//       op = pa_context_get_server_info(connection.context(), callback, &result); }
//     connection.finish(op);   // waits, cancels on timeout, releases the operation
class PulseConnection {
public:
    struct Options {
        // Server address as PulseAudio writes it ("unix:/run/user/1000/pulse/native");
        // empty for the session's own server (PULSE_SERVER, then XDG_RUNTIME_DIR).
        std::string server;
        std::string applicationName = "ReziziRiza";
        // Bound for connecting and for each request.
        std::chrono::milliseconds timeout{2000};
        // Runs once on the loop thread before it serves anything: the streams of a call are
        // fed and drained there, so the audio engine's connection raises it as an audio thread.
        std::function<void()> onLoopThread{};
    };

    explicit PulseConnection(Options options);
    ~PulseConnection();
    // A connection for owners that may let go of it on its own loop thread (streams, whose
    // callbacks can end their owner; work on the loop), which cannot stop itself: that last
    // release hands the connection to a short-lived thread.
    static std::shared_ptr<PulseConnection> shared(Options options);
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Holds the loop's lock; does nothing on the loop thread, which holds it already.
    class Lock {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
        bool locked_;
    };

    // Connects unless connected, waiting at most the timeout of its Options. True when ready.
    // Must not be called on the loop thread (it would wait for itself) and returns false there.
    bool connect();
    // True while the context is ready. Takes the lock.
    bool isReady();
    // The same with the lock held (inside a Lock or a PulseAudio callback).
    bool contextReady() const;

    // With the lock held: the context (null before the first connect or after disconnect).
    pa_context* context() const { return context_; }
    pa_mainloop_api* api() const;
    bool inLoopThread() const;

    // With the lock held: drops any context and starts a fresh connection; returns at once.
    // The state listener hears how it ends.
    void startConnect();
    // With the lock held: ends the connection. Pending operations are cancelled and their
    // callbacks never run. The state listener is not called for this.
    void disconnect();
    // With the lock held: sets what is called, also with the lock held, when the context
    // becomes ready or fails: on the loop thread, or inside startConnect() when the
    // connection fails at once.
    void setStateListener(std::function<void(pa_context_state_t)> listener);

    // Wakes threads in waitFor(); for use in PulseAudio callbacks.
    void notify();
    // Waits without holding the lock until `finished()`, evaluated with the lock held, holds
    // or the timeout of its Options has passed. Returns whether it held. Not on the loop thread.
    bool waitFor(const std::function<bool()>& finished);
    // Waits for one operation, cancels it when it is still running at the timeout, releases
    // it, and tells whether it completed. A null operation (the request was refused) is false.
    bool finish(pa_operation* operation);

private:
    static void stateCallback(pa_context* context, void* self);
    static void loopThreadStarted(pa_mainloop_api* api, void* self);

    Options options_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::function<void(pa_context_state_t)> listener_;

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::uint64_t wakeGeneration_ = 0;
};

} // namespace rz
