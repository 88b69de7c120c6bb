/*
 * Puts the pointer in a corner of the screen that the window does not cover, then processes events
 * until a filter on the window has seen its Leave event or 2 s have passed. A null, hidden or
 * screenless window is left alone.
 */
#include "support/qt/quick/PointerAway.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEvent>
#include <QQuickWindow>
#include <QRect>
#include <QScreen>

namespace rz::test {

namespace pointer_away {

// Notes the window's Leave event.
class LeaveWatch : public QObject {
public:
    bool left = false;

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Leave)
            left = true;
        // Returning false passes the event on, so the window itself still handles the leave and
        // drops its hover state.
        return false;
    }
};

} // namespace pointer_away

void movePointerAway(QQuickWindow* window)
{
    if (!window || !window->isVisible() || !window->screen())
        return;
    QScreen* screen = window->screen();
    const QRect frame = window->frameGeometry();
    if (!frame.contains(QCursor::pos(screen)))
        return;
    const QRect desk = screen->geometry();
    // The first corner outside the frame is used, bottom right before the others; a window
    // covering all four leaves the pointer where it is.
    for (const QPoint corner : {desk.bottomRight(), desk.bottomLeft(), desk.topRight(), desk.topLeft()}) {
        if (frame.contains(corner))
            continue;
        pointer_away::LeaveWatch watch;
        window->installEventFilter(&watch);
        QCursor::setPos(screen, corner);
        const QDeadlineTimer deadline(2000);
        while (!watch.left && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The watch lives on the stack of this turn of the loop, so it is taken off before it
        // goes.
        window->removeEventFilter(&watch);
        return;
    }
}

} // namespace rz::test
