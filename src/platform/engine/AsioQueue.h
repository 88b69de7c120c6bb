#pragma once

#include "platform/engine/SerialQueue.h"

#include <memory>
#include <string>

namespace rz {

// A serial queue on its own thread running one Asio io_context. Timers are steady_timers on
// that context. Destroying the queue stops its thread; work still pending is dropped.
class AsioQueue : public SerialQueue {
public:
    // `onStart` runs on the queue's thread before any work (an audio thread's priority).
    explicit AsioQueue(std::string label, std::function<void()> onStart = {});
    ~AsioQueue() override;
    AsioQueue(const AsioQueue&) = delete;
    AsioQueue& operator=(const AsioQueue&) = delete;

    void post(std::function<void()> work) override;
    std::shared_ptr<Timer> postAt(SteadyTime deadline, std::function<void()> work) override;
    SteadyTime now() const override { return SteadyClock::now(); }
    bool isCurrent() const override;
    const std::string& label() const override { return label_; }
    asio::io_context* ioContext() override;

    struct Impl; // the context and its thread; shared with the timers handed out

private:
    std::string label_;
    std::shared_ptr<Impl> impl_;
};

} // namespace rz
