/*
 * Brings the first suitable top-level window to the front and reports whether there was one.
 * Windows hidden without being minimised are passed over, so a closed window is not reopened.
 */
#include "platform/desktop/QtWindowActivation.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

namespace rz {

bool QtWindowActivation::canBeMainWindow(const QWindow& window)
{
    if (window.transientParent() || window.property("panel").toBool())
        return false;
    // Dialogs, tools (panels), popups, tool tips and splash screens are other types.
    return window.type() == Qt::Window;
}

bool QtWindowActivation::raiseMainWindow()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!canBeMainWindow(*window))
            continue;
        const bool minimised = window->windowStates().testFlag(Qt::WindowMinimized);
        if (!window->isVisible() && !minimised)
            continue;
        // Clears just the minimised bit, so a window that was also maximised comes back maximised.
        if (minimised)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
        return true;
    }
    return false;
}

} // namespace rz
