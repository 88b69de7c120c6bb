/*
 * Runs a PulseAudio context on a threaded mainloop and turns its asynchronous answers into waits
 * with a deadline. The loop lives from constructor to destructor, while contexts come and go
 * through startConnect() and disconnect(). Other threads reach the context under Lock; the loop's
 * callbacks hold that lock already. notify() raises a counter that wakes the waiting threads,
 * which then check their condition again. Waiting is refused on the loop thread, since it would
 * block the very events awaited.
 */
#include "platform/audio/PulseConnection.h"

#include <thread>

namespace rz {

PulseConnection::PulseConnection(Options options) : options_(std::move(options))
{
    loop_ = pa_threaded_mainloop_new();
    // Without a loop the object still exists, but connect() and waitFor() return false at once.
    if (!loop_)
        return;
    pa_threaded_mainloop_set_name(loop_, "reziziriza.pulse");
    if (options_.onLoopThread) {
        // Queued before the loop starts, so it is the loop's first work.
        pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &PulseConnection::loopThreadStarted, this);
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

std::shared_ptr<PulseConnection> PulseConnection::shared(Options options)
{
    // The destructor stops the loop by joining its thread, which that thread cannot do to itself.
    // When the last reference goes inside a callback, another thread does the deleting.
    return std::shared_ptr<PulseConnection>(new PulseConnection(std::move(options)), [](PulseConnection* connection) {
        if (connection->inLoopThread())
            std::thread([connection] { delete connection; }).detach();
        else
            delete connection;
    });
}

void PulseConnection::loopThreadStarted(pa_mainloop_api*, void* self)
{
    static_cast<PulseConnection*>(self)->options_.onLoopThread();
}

PulseConnection::~PulseConnection()
{
    if (!loop_)
        return;
    {
        // Released again before the stop below: the loop thread needs this lock to finish, so
        // stopping with it held would deadlock.
        Lock lock(*this);
        disconnect();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

// Does nothing on the loop thread, where callbacks run with the lock held and PulseAudio forbids
// taking it.
PulseConnection::Lock::Lock(PulseConnection& connection)
    : loop_(connection.loop_), locked_(loop_ && !pa_threaded_mainloop_in_thread(loop_))
{
    if (locked_)
        pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock()
{
    if (locked_)
        pa_threaded_mainloop_unlock(loop_);
}

pa_mainloop_api* PulseConnection::api() const
{
    return loop_ ? pa_threaded_mainloop_get_api(loop_) : nullptr;
}

bool PulseConnection::inLoopThread() const
{
    return loop_ && pa_threaded_mainloop_in_thread(loop_);
}

// Needs the loop lock. Returns without waiting; the outcome shows in the context's state.
void PulseConnection::startConnect()
{
    disconnect();
    if (!loop_)
        return;
    context_ = pa_context_new(api(), options_.applicationName.c_str());
    if (!context_)
        return;
    pa_context_set_state_callback(context_, &PulseConnection::stateCallback, this);
    // Never start a server on demand: without one the device lists are simply empty.
    if (pa_context_connect(context_, options_.server.empty() ? nullptr : options_.server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The context is failed now; the state callback has already reported it.
        notify();
    }
}

void PulseConnection::disconnect()
{
    if (!context_)
        return;
    // Callbacks go first, so the state change caused by disconnecting does not reach the listener.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    notify();
}

void PulseConnection::setStateListener(std::function<void(pa_context_state_t)> listener)
{
    listener_ = std::move(listener);
}

void PulseConnection::stateCallback(pa_context* context, void* userdata)
{
    auto* self = static_cast<PulseConnection*>(userdata);
    self->notify();
    const pa_context_state_t state = pa_context_get_state(context);
    // The listener hears of ready, failed and terminated, not of the steps between.
    if (self->listener_ && (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)))
        self->listener_(state);
}

bool PulseConnection::contextReady() const
{
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseConnection::isReady()
{
    Lock lock(*this);
    return contextReady();
}

bool PulseConnection::connect()
{
    if (!loop_ || inLoopThread())
        return false;
    {
        Lock lock(*this);
        if (contextReady())
            return true;
        startConnect();
    }
    // The result is ignored because the state may change before the lock is taken again; it is
    // read afresh below.
    waitFor([this] { return !context_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || contextReady(); });
    Lock lock(*this);
    if (contextReady())
        return true;
    // Failed, or still trying at the deadline (a server that accepts but never answers).
    disconnect();
    return false;
}

void PulseConnection::notify()
{
    std::lock_guard guard(wakeMutex_);
    // Takes only `wakeMutex_`, so it can be called with the loop lock held.
    ++wakeGeneration_;
    wake_.notify_all();
}

bool PulseConnection::waitFor(const std::function<bool()>& finished)
{
    if (!loop_ || inLoopThread())
        return false;
    // Fixed once, so wake-ups do not extend it: with a 2000 ms timeout, one at 1500 ms leaves 500
    // ms.
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard guard(wakeMutex_);
            // Read before the check: if `seen` is 7 and a notify() lands between check and wait,
            // the counter is 8 and the wait returns at once.
            seen = wakeGeneration_;
        }
        {
            Lock lock(*this);
            if (finished())
                return true;
        }
        std::unique_lock guard(wakeMutex_);
        if (!wake_.wait_until(guard, deadline, [&] { return wakeGeneration_ != seen; })) {
            // notify() takes this mutex with the loop lock held; taking the two in the opposite
            // order here could deadlock.
            guard.unlock();
            Lock lock(*this);
            return finished();
        }
    }
}

// Uses up the caller's reference. The wait looks again only after a notify(), so an operation
// whose callback does not call it is seen as done only at the deadline.
bool PulseConnection::finish(pa_operation* operation)
{
    if (!operation)
        return false;
    waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    Lock lock(*this);
    const pa_operation_state_t state = pa_operation_get_state(operation);
    // Once cancelled, its callback no longer runs and cannot touch data the caller has since let
    // go.
    if (state == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return state == PA_OPERATION_DONE;
}

} // namespace rz
