#pragma once

#include "platform/desktop/WindowActivation.h"

namespace rz {

// A main window in memory: open or not, and how often it was brought forward.
class FakeWindowActivation : public WindowActivation {
public:
    bool raiseMainWindow() override
    {
        if (!mainWindowOpen)
            return false;
        ++raised;
        return true;
    }

    bool mainWindowOpen = true;
    int raised = 0;
};

} // namespace rz
