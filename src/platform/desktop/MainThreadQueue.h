#pragma once

#include "platform/engine/SerialQueue.h"

#include <memory>
#include <string>

namespace rz {

// The application's main thread (the Qt event loop) as a SerialQueue, so that model objects
// can take their timers and hand-offs from a queue: this one in production, a VirtualTime
// queue in tests, where the test thread plays the main thread and the clock moves only when
// the test says. Work may be posted from any thread; it runs on the main thread, in order.
// Without a QCoreApplication nothing runs.
class MainThreadQueue : public SerialQueue {
public:
    // The one instance of the process.
    static std::shared_ptr<MainThreadQueue> instance();

    void post(std::function<void()> work) override;
    std::shared_ptr<Timer> postAt(SteadyTime deadline, std::function<void()> work) override;
    SteadyTime now() const override { return SteadyClock::now(); }
    bool isCurrent() const override;
    const std::string& label() const override { return label_; }

private:
    MainThreadQueue() = default;
    std::string label_ = "reziziriza.main";
};

} // namespace rz
