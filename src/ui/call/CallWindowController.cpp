#include "ui/call/CallWindowController.h"
#include "app/look/QuickPalette.h"

#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "ui/shared/SharedObjects.h"
#include "ui/call/CallWindowFrame.h"
#include "ui/call/CallWindowHost.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace rz {

CallWindowController::CallWindowController()
{
    if (PhoneStore* store = SharedObjects::get().store)
        connect(store->settings(), &StoreSettings::separateCallWindowChanged, this, &CallWindowController::separateWindowChanged);
}

bool CallWindowController::separateWindow() const
{
    const PhoneStore* store = SharedObjects::get().store;
    return !store || store->separateCallWindow();
}

void CallWindowController::setSeparateWindow(bool on)
{
    if (PhoneStore* store = SharedObjects::get().store)
        store->settings()->setSeparateCallWindow(on);
}

CallWindowController& CallWindowController::shared()
{
    static CallWindowController* controller = new CallWindowController;  // for the life of the process
    return *controller;
}

CallWindowController* CallWindowController::create(QQmlEngine* engine, QJSEngine*)
{
    CallWindowController* controller = &shared();
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    controller->setEngine(engine);
    return controller;
}

void CallWindowController::setEngine(QQmlEngine* engine)
{
    if (engine_ == engine)
        return;
    engine_ = engine;
    // A window must not outlive the engine that made its items.
    connect(engine, &QObject::destroyed, this, [this] {
        if (window_) {
            delete window_.data();
            emit windowChanged();
        }
    });
}

void CallWindowController::update(bool active, bool separateWindow)
{
    switch (CallWindowHost::decide(active, separateWindow, window_ != nullptr)) {
    case CallWindowHost::Step::open:
        return open();
    case CallWindowHost::Step::raise:
        return raise();
    case CallWindowHost::Step::close:
        return close();
    case CallWindowHost::Step::none:
        return;
    }
}

void CallWindowController::open()
{
    if (!engine_)
        return;
    QQmlComponent component(engine_, QUrl(QStringLiteral("qrc:/ReziziRiza/Call/CallWindow.qml")));
    QObject* made = component.create();
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("CallWindowController: %s", qPrintable(component.errorString()));
        delete made;
        return;
    }
    QJSEngine::setObjectOwnership(window, QJSEngine::CppOwnership);
    // A window's controls take their colours from its own palette, not from the application's
    // that the program keeps in the theme's appearance: without it a dark program made the
    // call's buttons light, their light text unreadable.
    QuickPalette::apply(window, QGuiApplication::palette());

    const QSize fitting = window->property("fittingSize").toSizeF().toSize();
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const bool showcase = Showcase::isOn();
    const std::optional<QRect> saved
        = showcase ? std::nullopt : CallWindowFrame::read(Showcase::defaults().value(CallWindowFrame::preferenceKey));
    const bool canPlace = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const CallWindowFrame::Placement placement = CallWindowFrame::place(saved, screens, fitting, showcase, canPlace);
    window->resize(placement.size);
    if (placement.position)
        window->setPosition(*placement.position);
    // Only a window sized to the view grows with it; a frame the user kept stays as it was.
    window->setProperty("growsWithView", placement.size == CallWindowFrame::sizeFor(fitting));

    window_ = window;
    emit windowChanged();
    window->show();
    raise();
}

void CallWindowController::raise()
{
    if (!window_)
        return;
    if (window_->windowStates() & Qt::WindowMinimized)
        window_->showNormal();
    window_->raise();
    window_->requestActivate();
}

void CallWindowController::close()
{
    if (!window_)
        return;
    QQuickWindow* window = window_.data();
    if (!Showcase::isOn())
        Showcase::defaults().setValue(CallWindowFrame::preferenceKey, CallWindowFrame::toJson(window->geometry()));
    window_ = nullptr;
    emit windowChanged();
    // Not close(): the window refuses to be closed; the next call gets a new one.
    window->hide();
    window->deleteLater();
}

} // namespace rz
