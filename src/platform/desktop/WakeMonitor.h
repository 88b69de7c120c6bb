#pragma once

#include <functional>

namespace rz {

// Tells when the computer has woken from sleep, so that the line can be registered again.
class WakeMonitor {
public:
    virtual ~WakeMonitor() = default;
    // From now on `onWake` runs on the main thread once after each wake-up. Called once.
    virtual void start(std::function<void()> onWake) = 0;
};

} // namespace rz
