#include "platform/audio/PulseLoopQueue.h"

#include <sys/time.h>

namespace rz {

namespace {

// One piece of work waiting on the loop as a time event. While it waits it keeps itself (and
// with it the connection and its loop) alive; firing or cancelling lets go.
class LoopTimer : public Timer, public std::enable_shared_from_this<LoopTimer> {
public:
    LoopTimer(std::shared_ptr<PulseConnection> connection, std::function<void()> work)
        : connection_(std::move(connection)), work_(std::move(work))
    {
    }

    // With the loop's lock held.
    void arm(SteadyTime deadline)
    {
        // The loop counts time events on the wall clock and turns them into its monotonic
        // clock as they are made; both are read here, microseconds apart, for the same.
        timeval wall{};
        ::gettimeofday(&wall, nullptr);
        const auto ahead = std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now());
        const long long at = (long long)wall.tv_usec + std::max<long long>(0, ahead.count());
        wall.tv_sec += time_t(at / 1000000);
        wall.tv_usec = suseconds_t(at % 1000000);
        pa_mainloop_api* api = connection_->api();
        event_ = api->time_new(api, &wall, &LoopTimer::fire, this);
        if (event_)
            pending_ = shared_from_this();
    }

    void cancel() override
    {
        std::shared_ptr<LoopTimer> keep = shared_from_this();
        PulseConnection::Lock lock(*connection_);
        // The work goes here, on the cancelling thread, before the loop runs again.
        std::function<void()> work = std::move(work_);
        release();
    }

private:
    static void fire(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata)
    {
        std::shared_ptr<LoopTimer> self = static_cast<LoopTimer*>(userdata)->pending_;
        std::function<void()> work = std::move(self->work_);
        self->release();
        if (work)
            work();
    }

    // With the loop's lock held.
    void release()
    {
        if (event_) {
            pa_mainloop_api* api = connection_->api();
            api->time_free(event_);
            event_ = nullptr;
        }
        pending_.reset();
    }

    const std::shared_ptr<PulseConnection> connection_;
    std::function<void()> work_;         // with the loop's lock
    pa_time_event* event_ = nullptr;     // with the loop's lock
    std::shared_ptr<LoopTimer> pending_; // with the loop's lock
};

} // namespace

std::shared_ptr<PulseLoopQueue> PulseLoopQueue::on(std::shared_ptr<PulseConnection> connection, std::string label)
{
    if (!connection || !connection->api())
        return nullptr;
    return std::shared_ptr<PulseLoopQueue>(new PulseLoopQueue(std::move(connection), std::move(label)));
}

PulseLoopQueue::PulseLoopQueue(std::shared_ptr<PulseConnection> connection, std::string label)
    : connection_(std::move(connection)), label_(std::move(label))
{
}

void PulseLoopQueue::post(std::function<void()> work)
{
    PulseConnection::Lock lock(*connection_);
    posted_.push_back(std::move(work));
    if (posted_.size() > 1)
        return; // the run below is armed already
    // The loop runs its time events newest first; posted work runs from one event, in turn.
    std::weak_ptr<PulseLoopQueue> weak = weak_from_this();
    auto run = std::make_shared<LoopTimer>(connection_, [weak] {
        if (auto self = weak.lock())
            self->runPosted();
    });
    run->arm(now());
}

void PulseLoopQueue::runPosted()
{
    // Work may post more; it runs in this same turn, after what was posted before it.
    while (!posted_.empty()) {
        std::function<void()> work = std::move(posted_.front());
        work();
        posted_.pop_front();
    }
}

std::shared_ptr<Timer> PulseLoopQueue::postAt(SteadyTime deadline, std::function<void()> work)
{
    auto timer = std::make_shared<LoopTimer>(connection_, std::move(work));
    PulseConnection::Lock lock(*connection_);
    timer->arm(deadline);
    return timer;
}

} // namespace rz
