#pragma once

namespace rz {

// Brings the program's main window forward.
class WindowActivation {
public:
    virtual ~WindowActivation() = default;
    // Of the program's top-level windows that can be the main window (never a panel such as
    // the separate call window, a popup or a dialog), the first that is visible or minimised
    // is restored, raised and asked to become active; false when there is none. A compositor
    // may refuse the activation (Wayland gives focus only with a user's token): that is no
    // error, the window is still shown.
    virtual bool raiseMainWindow() = 0;
};

} // namespace rz
