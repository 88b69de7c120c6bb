#pragma once

#include "platform/desktop/WakeMonitor.h"

namespace rz {

// Wake-ups played by a test.
class FakeWakeMonitor : public WakeMonitor {
public:
    void start(std::function<void()> onWake) override
    {
        ++starts_;
        onWake_ = std::move(onWake);
    }
    int starts() const { return starts_; }
    // The computer woke up.
    void wake()
    {
        if (onWake_)
            onWake_();
    }

private:
    std::function<void()> onWake_;
    int starts_ = 0;
};

} // namespace rz
