#pragma once

#include "platform/engine/SerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace rz {

// A clock that only moves when a test moves it, and the serial queues that run on it.
// All work of all its queues runs on the thread that drives the clock, in deadline order
// (posting order among equal deadlines), so a test sees engine timing exactly and at once.
// Work may be posted from any thread (sockets deliver from their own); runUntil() waits a
// bounded real time for such work.
class VirtualTime : public QueueFactory, public std::enable_shared_from_this<VirtualTime> {
public:
    static std::shared_ptr<VirtualTime> create();

    std::shared_ptr<SerialQueue> makeQueue(const std::string& label) override;
    // With a hook set, an audio queue's first job is the hook, as on a real queue's thread.
    std::shared_ptr<SerialQueue> makeAudioQueue(const std::string& label) override;
    void setAudioThreadHook(AudioThreadHook hook);

    SteadyTime now() const;
    // Runs every job due within `span`, moving the clock to each deadline, then to now + span.
    void advance(Duration span);
    // Runs every job that is due at the present moment, including the jobs those post.
    void runDue();
    // Advances step by step until `done()` holds or `virtualLimit` has passed; waits up to
    // `realLimit` in all for work posted from other threads. Returns done().
    bool runUntil(const std::function<bool()>& done, Duration virtualLimit,
                  std::chrono::milliseconds realLimit = std::chrono::milliseconds(5000));
    // Jobs waiting, due or not.
    std::size_t pending() const;

private:
    VirtualTime() = default;
    friend class VirtualQueue;
    friend class VirtualTimer;

    struct Job {
        std::function<void()> work;
        const SerialQueue* queue;
        std::shared_ptr<bool> cancelled;
    };
    using Key = std::pair<SteadyTime, std::uint64_t>;

    std::shared_ptr<Timer> schedule(const SerialQueue* queue, SteadyTime deadline, std::function<void()> work);
    bool runOneDue(SteadyTime limit);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::map<Key, Job> jobs_;
    std::uint64_t nextSequence_ = 0;
    SteadyTime now_ = SteadyTime(std::chrono::hours(1));
    const SerialQueue* running_ = nullptr;
    AudioThreadHook audioThread_; // with mutex_
};

} // namespace rz
