/*
 * Catches digit keys through an event filter on the application object and reports them as a
 * signal. enabled_ and complete_ meet in update(), which installs or removes the filter and
 * records that in installed_. connected_ does not touch the filter; eventFilter() tests it on each
 * key press.
 */
#include "DTMFKeyboardMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace rz {

DTMFKeyboardMonitor::DTMFKeyboardMonitor(QObject* parent)
    : QObject(parent)
{
}

DTMFKeyboardMonitor::~DTMFKeyboardMonitor()
{
    // The application object may already be gone when this runs during shutdown.
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void DTMFKeyboardMonitor::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit enabledChanged();
    update();
}

void DTMFKeyboardMonitor::setConnected(bool connected)
{
    if (connected_ == connected)
        return;
    connected_ = connected;
    emit connectedChanged();
}

void DTMFKeyboardMonitor::componentComplete()
{
    // Until now update() has installed nothing, so a QML binding that sets enabled to false takes
    // effect before the filter could exist.
    complete_ = true;
    update();
}

void DTMFKeyboardMonitor::update()
{
    const bool wanted = complete_ && enabled_ && QCoreApplication::instance();
    if (wanted == installed_)
        return;
    if (wanted)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    installed_ = wanted;
    emit installedChanged();
}

QString DTMFKeyboardMonitor::dtmfCharacter(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event.text();
    if (text.size() != 1)
        return {};
    const QChar c = text.at(0);
    if ((c >= u'0' && c <= u'9') || c == u'*' || c == u'#')
        return text;
    return {};
}

bool DTMFKeyboardMonitor::isTextInput(const QQuickItem* item)
{
    // Compared by class name because these Qt Quick classes have no public header. inherits() also
    // matches derived types such as the TextField and TextArea of Qt Quick Controls.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool DTMFKeyboardMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window first and is then sent on to the focused item; it is
    // judged once, at the window, before any item sees it.
    if (event->type() != QEvent::KeyPress || !connected_)
        return false;
    // The filter sees the same press again when it is sent on to an item; taking windows alone
    // keeps one key from giving two digits.
    auto* window = qobject_cast<QQuickWindow*>(watched);
    if (!window)
        return false;
    const QString digit = dtmfCharacter(*static_cast<QKeyEvent*>(event));
    if (digit.isEmpty() || isTextInput(window->activeFocusItem()))
        return false;
    emit digitTyped(digit);
    return true;
}

} // namespace rz
