#pragma once

#include "platform/engine/SerialQueue.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

namespace rz {

// Delays on the main queue for one object: a delay that outlives its object does nothing,
// so a timer never reaches into a controller or line that is gone.
class GuardedTimers {
public:
    GuardedTimers(std::shared_ptr<SerialQueue> queue, QObject* owner) : queue_(std::move(queue)), owner_(owner) {}

    std::shared_ptr<Timer> after(std::chrono::milliseconds delay, std::function<void()> work) const
    {
        return queue_->postAfter(delay, guarded(std::move(work)));
    }
    std::shared_ptr<Timer> repeating(std::chrono::milliseconds period, std::function<void()> work) const
    {
        return queue_->repeatEvery(period, guarded(std::move(work)));
    }
    // The queue's clock (the virtual one in tests).
    SteadyTime now() const { return queue_->now(); }
    static void cancel(std::shared_ptr<Timer>& timer)
    {
        if (timer) {
            timer->cancel();
            timer.reset();
        }
    }

private:
    std::function<void()> guarded(std::function<void()> work) const
    {
        return [owner = QPointer<QObject>(owner_), work = std::move(work)] {
            if (owner)
                work();
        };
    }

    std::shared_ptr<SerialQueue> queue_;
    QObject* owner_;
};

} // namespace rz
