/*
 * Gives the visible main windows one fixed size in the middle of their screens and brings the
 * first of them to the front, when the showcase is on. The prepareWindow() overloads only decide
 * and start a one-shot timer; prepareWindowsNow() does the work. It lists the windows when the
 * timer fires, so those shown during the delay are included.
 */
#include "store/showcase/Showcase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace rz {

namespace {

constexpr int delayMilliseconds = 500;
constexpr QSize presentationSize(1280, 800);

// The call window is a plain window too, but a panel (its property "panel"): it keeps its size
// and place.
bool canBeMainWindow(const QWindow* window)
{
    if (window->property("panel").toBool())
        return false;
    return window->type() == Qt::Window || window->type() == Qt::Dialog;
}

} // namespace

void Showcase::prepareWindow()
{
    prepareWindow(isOn());
}

void Showcase::prepareWindow(bool showcase)
{
    // The cast also fails for a null instance and for a plain QCoreApplication, where there are no
    // windows to arrange.
    if (!showcase || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QTimer::singleShot(delayMilliseconds, QCoreApplication::instance(), &Showcase::prepareWindowsNow);
}

void Showcase::prepareWindowsNow()
{
    QWindow* front = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !canBeMainWindow(window))
            continue;
        window->resize(presentationSize);
        if (QScreen* screen = window->screen()) {
            const QMargins frame = window->frameMargins();
            const QSize outer = presentationSize.grownBy(frame);
            const QRect area = screen->availableGeometry();
            // For an area of 1920 x 1040 at the origin, center() is (959, 519); less half of a
            // frameless 1280 x 800 that is (319, 119), and the added (1, 1) gives (320, 120),
            // equal margins on both sides.
            window->setFramePosition(area.center() - QPoint(outer.width() / 2, outer.height() / 2) + QPoint(1, 1));
        }
        if (!front)
            front = window;
    }
    if (front) {
        front->raise();
        front->requestActivate();
    }
}

} // namespace rz
