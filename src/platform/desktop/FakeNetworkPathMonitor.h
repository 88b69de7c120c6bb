#pragma once

#include "platform/desktop/NetworkPathMonitor.h"

namespace rz {

// Network changes played by a test.
class FakeNetworkPathMonitor : public NetworkPathMonitor {
public:
    void start(std::function<void(const Path&)> onUpdate) override
    {
        ++starts_;
        onUpdate_ = std::move(onUpdate);
    }
    int starts() const { return starts_; }
    // The monitor reports `path`.
    void update(const Path& path)
    {
        if (onUpdate_)
            onUpdate_(path);
    }

private:
    std::function<void(const Path&)> onUpdate_;
    int starts_ = 0;
};

} // namespace rz
