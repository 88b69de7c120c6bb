#pragma once

#include <QString>

#include <functional>

namespace rz {

// Follows the computer's network: whether a path to the network exists, and which
// interfaces carry it, so that the line can be registered again after a change.
class NetworkPathMonitor {
public:
    struct Path {
        bool satisfied = false;
        // The names of the interfaces that are up and running (loopback aside), in the
        // system's order, joined by ",".
        QString signature;
        friend bool operator==(const Path&, const Path&) = default;
    };

    virtual ~NetworkPathMonitor() = default;
    // From now on `onUpdate` runs on the main thread: first soon after the start with the
    // present path, then once after each change of it. Called once.
    virtual void start(std::function<void(const Path&)> onUpdate) = 0;
};

} // namespace rz
