/*
 * Runs the work of many queues on one simulated clock, on whichever thread drives it through
 * runDue, advance or runUntil. Each queue is a thin front that puts jobs into one shared map,
 * taken from its front by deadline and numbered in posting order. runOneDue is the single place
 * where jobs leave the map: it moves the clock to the job's deadline, marks its queue as running
 * and calls the work. One mutex guards the map, the clock and the cancel flags, and is released
 * while work runs.
 */
#include "platform/engine/VirtualTime.h"

#include <algorithm>

namespace rz {

class VirtualQueue : public SerialQueue {
public:
    VirtualQueue(std::shared_ptr<VirtualTime> time, std::string label) : time_(std::move(time)), label_(std::move(label)) {}

    void post(std::function<void()> work) override { time_->schedule(this, time_->now(), std::move(work)); }
    std::shared_ptr<Timer> postAt(SteadyTime deadline, std::function<void()> work) override
    {
        return time_->schedule(this, deadline, std::move(work));
    }
    SteadyTime now() const override { return time_->now(); }
    bool isCurrent() const override
    {
        std::lock_guard guard(time_->mutex_);
        return time_->running_ == this;
    }
    const std::string& label() const override { return label_; }

private:
    // Each queue keeps the clock alive, while a job holds only a plain pointer to its queue, used
    // for comparison in isCurrent().
    std::shared_ptr<VirtualTime> time_;
    std::string label_;
};

class VirtualTimer : public Timer {
public:
    VirtualTimer(std::shared_ptr<bool> flag, std::weak_ptr<VirtualTime> time) : flag_(std::move(flag)), time_(std::move(time)) {}
    void cancel() override;

private:
    // Shared with the job in the map, so cancelling needs no search there.
    std::shared_ptr<bool> flag_;
    // A handle may outlive the clock (a test drops its VirtualTime first); then there is
    // nothing left to call off.
    std::weak_ptr<VirtualTime> time_;
};

std::shared_ptr<VirtualTime> VirtualTime::create()
{
    return std::shared_ptr<VirtualTime>(new VirtualTime());
}

std::shared_ptr<SerialQueue> VirtualTime::makeQueue(const std::string& label)
{
    return std::make_shared<VirtualQueue>(shared_from_this(), label);
}

std::shared_ptr<SerialQueue> VirtualTime::makeAudioQueue(const std::string& label)
{
    auto queue = makeQueue(label);
    AudioThreadHook hook;
    {
        std::lock_guard guard(mutex_);
        hook = audioThread_;
    }
    // The queue is new and nobody else has it yet, so the hook is its first job.
    if (hook)
        queue->post([hook, label] { hook(label); });
    return queue;
}

void VirtualTime::setAudioThreadHook(AudioThreadHook hook)
{
    std::lock_guard guard(mutex_);
    audioThread_ = std::move(hook);
}

SteadyTime VirtualTime::now() const
{
    std::lock_guard guard(mutex_);
    return now_;
}

std::shared_ptr<Timer> VirtualTime::schedule(const SerialQueue* queue, SteadyTime deadline, std::function<void()> work)
{
    auto cancelled = std::make_shared<bool>(false);
    {
        std::lock_guard guard(mutex_);
        // A deadline in the past is moved up to the present: at time 10, a job for 5 is stored at
        // 10, behind those already waiting for 10.
        jobs_.emplace(Key{std::max(deadline, now_), nextSequence_++}, Job{std::move(work), queue, cancelled});
    }
    // Wakes a runUntil that waits for work from other threads.
    posted_.notify_all();
    return std::make_shared<VirtualTimer>(cancelled, weak_from_this());
}

void VirtualTimer::cancel()
{
    if (auto time = time_.lock()) {
        std::lock_guard guard(time->mutex_);
        *flag_ = true;
    }
}

bool VirtualTime::runOneDue(SteadyTime limit)
{
    Job job;
    {
        std::lock_guard guard(mutex_);
        auto first = jobs_.begin();
        if (first == jobs_.end() || first->first.first > limit)
            return false;
        // The clock only moves forward, even if a job's deadline has been overtaken.
        now_ = std::max(now_, first->first.first);
        job = std::move(first->second);
        jobs_.erase(first);
        // A cancelled job still counts as a step, so the callers' loops go on to the next one
        // instead of stopping here.
        if (*job.cancelled)
            return true;
        running_ = job.queue;
    }
    // Called without the mutex, because the work may itself post, cancel or read the clock, and
    // each of these locks it.
    job.work();
    std::lock_guard guard(mutex_);
    running_ = nullptr;
    return true;
}

void VirtualTime::runDue()
{
    // The present is read again for each step, so work that a job posts for the same moment also
    // runs in this pass.
    while (runOneDue(now()))
        ;
}

void VirtualTime::advance(Duration span)
{
    // Fixed before any job runs. Advancing by 20 ms with jobs at 5 and 15 stops the clock at 5, 15
    // and then 20; a job that the second one posts for 18 still runs.
    SteadyTime target = now() + span;
    while (runOneDue(target))
        ;
    std::lock_guard guard(mutex_);
    now_ = std::max(now_, target);
}

bool VirtualTime::runUntil(const std::function<bool()>& done, Duration virtualLimit, std::chrono::milliseconds realLimit)
{
    const SteadyTime virtualEnd = now() + virtualLimit;
    const auto realEnd = std::chrono::steady_clock::now() + realLimit;
    while (true) {
        runDue();
        if (done())
            return true;
        std::unique_lock lock(mutex_);
        auto first = jobs_.begin();
        if (first != jobs_.end() && first->first.first <= virtualEnd) {
            // runOneDue locks the same mutex, so it must be released first. Only one job runs
            // before done() is asked again, which keeps the clock from running past the moment the
            // condition holds.
            lock.unlock();
            runOneDue(virtualEnd);
            continue;
        }
        // Nothing scheduled within the virtual limit: wait for work from other threads.
        if (std::chrono::steady_clock::now() >= realEnd)
            break;
        // Waits at most 20 ms of real time, since done() may depend on something another thread
        // changes without posting a job.
        posted_.wait_until(lock, std::min(realEnd, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    }
    return done();
}

std::size_t VirtualTime::pending() const
{
    std::lock_guard guard(mutex_);
    // Cancelled jobs count until their deadline is reached, since cancel() leaves them in the map.
    return jobs_.size();
}

} // namespace rz
