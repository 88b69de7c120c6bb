#pragma once

#include "platform/desktop/WindowActivation.h"

class QWindow;

namespace rz {

// The windows of the running QGuiApplication, in its order of top-level windows. A window
// is left out when it is a panel (the call window sets the property "panel" to true; a tool
// window counts as one too), a popup, a tool tip, a splash screen, or a dialog that belongs
// to another window. Without a QGuiApplication there are no windows.
class QtWindowActivation : public WindowActivation {
public:
    bool raiseMainWindow() override;

    static bool canBeMainWindow(const QWindow& window);
};

} // namespace rz
