#pragma once

#include "platform/desktop/SettingsPanes.h"

#include <vector>

namespace rz {

// The settings panes in memory: keeps what was opened and answers as the test chose.
class FakeSettingsPanes : public SettingsPanes {
public:
    bool open(Pane pane) override
    {
        opened_.push_back(pane);
        return available_;
    }
    void setAvailable(bool available) { available_ = available; }
    const std::vector<Pane>& opened() const { return opened_; }

private:
    bool available_ = true;
    std::vector<Pane> opened_;
};

} // namespace rz
