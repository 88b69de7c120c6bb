#pragma once

#include "platform/desktop/InputMute.h"

#include <vector>

namespace rz {

// The program's microphone mute in memory; keeps every value it was given.
class FakeInputMute : public InputMute {
public:
    void setMuted(bool muted) override
    {
        muted_ = muted;
        history_.push_back(muted);
    }
    bool isMuted() const override { return muted_; }
    const std::vector<bool>& history() const { return history_; }

private:
    bool muted_ = false;
    std::vector<bool> history_;
};

} // namespace rz
