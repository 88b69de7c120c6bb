/*
 * Turns Return and Escape into call signals by filtering key presses at the window that holds the
 * view. setView() follows the view from window to window through windowChanged, and watch() moves
 * the event filter along, so one window at a time is filtered. A key is swallowed only when a
 * signal was emitted for it; otherwise it goes on to the focused item.
 */
#include "ui/call/CallKeys.h"

#include "ui/shared/DTMFKeyboardMonitor.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace rz {

CallKeys::CallKeys(QObject* parent)
    : QObject(parent)
{
}

void CallKeys::setView(QQuickItem* view)
{
    if (view == view_)
        return;
    // A view given up must no longer move the filter when it changes its window.
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    // The signal reports only later moves, so the present window is taken at once. A null view
    // leaves the filter installed, but eventFilter() then lets the keys pass.
    if (view) {
        connect(view, &QQuickItem::windowChanged, this, &CallKeys::watch);
        watch(view->window());
    }
    emit viewChanged();
}

void CallKeys::watch(QQuickWindow* window)
{
    if (window == window_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window)
        window->installEventFilter(this);
}

bool CallKeys::popupOpen() const
{
    if (!overlay_)
        return false;
    for (QQuickItem* child : overlay_->childItems()) {
        // The overlay also holds the dimming behind modal popups; only popups count.
        if (!child->isVisible() || !child->inherits("QQuickPopupItem"))
            continue;
        // The popup the view itself sits in (the sheet) is the view's own place, not a popup
        // over it.
        if (view_ && child->isAncestorOf(view_))
            continue;
        return true;
    }
    return false;
}

bool CallKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != window_ || !enabled_ || !view_ || !view_->isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier, so that one is allowed; with Shift, Ctrl or
    // another modifier the key is not ours.
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool isEscape = key->key() == Qt::Key_Escape;
    if (!isReturn && !isEscape)
        return false;
    if (DTMFKeyboardMonitor::isTextInput(window_->activeFocusItem()) || popupOpen())
        return false;
    if (isReturn && answers_) {
        emit answerPressed();
        return true;
    }
    if (isEscape && hangsUp_) {
        emit hangUpPressed();
        return true;
    }
    return false;
}

} // namespace rz
