#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace asio {
class io_context;
}

namespace rz {

using SteadyClock = std::chrono::steady_clock;
// Not "TimePoint": that is the stored records' calendar moment (store/records), and the
// call controller sees both.
using SteadyTime = SteadyClock::time_point;
using Duration = SteadyClock::duration;

// One piece of scheduled work that can still be called off. Cancelling is thread-safe;
// once cancel() returns, the work will not start (it may already be running).
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
};

// A serial queue: work runs one piece at a time, in the order it was posted, on the queue's
// own thread. This is what the engine's "serial dispatch queues" are. A real queue runs on
// an Asio thread (AsioQueue); tests use queues of a VirtualTime, whose clock they drive.
class SerialQueue {
public:
    virtual ~SerialQueue() = default;

    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the queue at `deadline` (at once when it has passed).
    virtual std::shared_ptr<Timer> postAt(SteadyTime deadline, std::function<void()> work) = 0;
    // The queue's clock: the steady clock for real queues, the virtual clock in tests.
    virtual SteadyTime now() const = 0;
    // True while the calling code runs on this queue.
    virtual bool isCurrent() const = 0;
    virtual const std::string& label() const = 0;
    // The Asio context whose thread runs this queue, for I/O that should wake that thread
    // directly instead of another one that then posts here; null for queues of a VirtualTime.
    virtual asio::io_context* ioContext() { return nullptr; }

    std::shared_ptr<Timer> postAfter(Duration delay, std::function<void()> work)
    {
        return postAt(now() + delay, std::move(work));
    }

    // A repeating timer on a strict clock: the first tick at `first`, every next deadline is
    // the previous deadline plus `period`, so ticks never drift with the handler's run time.
    std::shared_ptr<Timer> repeatStrict(SteadyTime first, Duration period, std::function<void()> tick);

    // A repeating timer whose first tick comes one period from now.
    std::shared_ptr<Timer> repeatEvery(Duration period, std::function<void()> tick)
    {
        return repeatStrict(now() + period, period, std::move(tick));
    }
};

// Asks the platform to run the calling thread as an audio thread, at the raised priority that
// keeps a call's sound going beside programs that keep every processor busy; `label` is the
// queue's. Never fails: a thread the platform cannot raise runs on as it is.
using AudioThreadHook = std::function<void(const std::string& label)>;

// Makes the serial queues of one engine object. Production code gets real Asio queues;
// tests hand in a VirtualTime so that every queue shares one virtual clock.
class QueueFactory {
public:
    virtual ~QueueFactory() = default;
    virtual std::shared_ptr<SerialQueue> makeQueue(const std::string& label) = 0;
    // A queue for the work a call's sound waits on (the send and playout clocks, what a
    // packet does on arrival, capture and voice processing): the factory's audio-thread hook
    // runs on it before any other work. Without a hook, an ordinary queue.
    virtual std::shared_ptr<SerialQueue> makeAudioQueue(const std::string& label) { return makeQueue(label); }
};

// Production factory: one Asio thread per queue; an audio queue's thread is raised by
// AudioThreadPriority::shared().
std::shared_ptr<QueueFactory> realQueues();
// The same with another hook for the audio queues' threads (none: they stay as they are).
std::shared_ptr<QueueFactory> realQueues(AudioThreadHook audioThread);

// Posts a piece of work to the application's main thread (the Qt event loop in the app,
// anything a test likes in tests). Events leave the engine through this, in order.
using MainThreadHandoff = std::function<void(std::function<void()>)>;

} // namespace rz
