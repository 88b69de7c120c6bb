#pragma once

#include "platform/desktop/HeadsetMuteMonitor.h"

namespace rz {

// The headset's mute switch played by a test.
class FakeHeadsetMuteMonitor : public HeadsetMuteMonitor {
public:
    void setHandler(std::function<void(bool muted)> onChange) override { onChange_ = std::move(onChange); }
    void clearSourceMute() override { ++cleared; }
    bool watching() const { return bool(onChange_); }
    int cleared = 0;
    // The user pressed the switch; heard only while someone watches.
    void flip(bool muted)
    {
        if (onChange_)
            onChange_(muted);
    }

private:
    std::function<void(bool)> onChange_;
};

} // namespace rz
