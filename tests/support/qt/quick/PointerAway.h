#pragma once

class QQuickWindow;

namespace rz::test {

// Moves the pointer of the screen (a test's own X server) out of the window and waits until
// the window has seen it leave, so that no row or button under it shows its hover highlight:
// a screenshot then shows the window at rest. Nothing happens where the pointer is elsewhere.
void movePointerAway(QQuickWindow* window);

} // namespace rz::test
