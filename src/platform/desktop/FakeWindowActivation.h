#pragma once

#include "platform/desktop/WindowActivation.h"

#include <functional>

namespace rz {

// A main window in memory: open or not, and how often it was brought forward.
class FakeWindowActivation : public WindowActivation {
public:
    bool raiseMainWindow() override
    {
        if (!mainWindowOpen)
            return false;
        ++raised;
        if (onRaise)
            onRaise();
        return true;
    }

    bool mainWindowOpen = true;
    int raised = 0;
    // Told of every raise, for tests that check what came before and after.
    std::function<void()> onRaise;
};

} // namespace rz
