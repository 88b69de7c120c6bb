#include "platform/engine/SerialQueue.h"

#include <atomic>
#include <mutex>

namespace rz {

namespace {

// Shared by the timer handle and the chain of one-shot jobs that make up the repeating
// timer; each job schedules the next one at the previous deadline plus the period.
class StrictRepeat : public Timer, public std::enable_shared_from_this<StrictRepeat> {
public:
    StrictRepeat(SerialQueue& queue, Duration period, std::function<void()> tick)
        : queue_(queue), period_(period), tick_(std::move(tick))
    {
    }

    void schedule(SteadyTime deadline)
    {
        std::weak_ptr<StrictRepeat> weak = shared_from_this();
        auto next = queue_.postAt(deadline, [weak, deadline] {
            if (auto self = weak.lock())
                self->fire(deadline);
        });
        std::lock_guard guard(mutex_);
        if (cancelled_)
            next->cancel();
        else
            current_ = std::move(next);
    }

    void cancel() override
    {
        std::shared_ptr<Timer> current;
        {
            std::lock_guard guard(mutex_);
            cancelled_ = true;
            current = std::move(current_);
        }
        if (current)
            current->cancel();
    }

private:
    void fire(SteadyTime deadline)
    {
        {
            std::lock_guard guard(mutex_);
            if (cancelled_)
                return;
        }
        // The next tick is scheduled before the handler runs, so a handler that cancels
        // the timer also cancels the tick already in place.
        schedule(deadline + period_);
        tick_();
    }

    SerialQueue& queue_;
    const Duration period_;
    std::function<void()> tick_;
    std::mutex mutex_;
    bool cancelled_ = false;
    std::shared_ptr<Timer> current_;
};

} // namespace

std::shared_ptr<Timer> SerialQueue::repeatStrict(SteadyTime first, Duration period, std::function<void()> tick)
{
    auto repeat = std::make_shared<StrictRepeat>(*this, period, std::move(tick));
    repeat->schedule(first);
    return repeat;
}

} // namespace rz
