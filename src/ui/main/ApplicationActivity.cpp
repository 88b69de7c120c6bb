/*
 * Tells whether the application is active, from Qt's application state or from an override that
 * takes its place while set. Both sources report through activeChanged.
 */
#include "ui/main/ApplicationActivity.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace rz {

ApplicationActivity::ApplicationActivity(QObject* parent)
    : QObject(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] {
            // While an override is set, a change of the real state does not alter what active
            // returns.
            if (!override_)
                emit activeChanged();
        });
    }
}

// The first call must come after the QGuiApplication exists: the object is built once and connects
// only then.
ApplicationActivity* ApplicationActivity::instance()
{
    // Lives as long as the application; QML only borrows it.
    static ApplicationActivity* shared = new ApplicationActivity(QCoreApplication::instance());
    return shared;
}

ApplicationActivity* ApplicationActivity::create(QQmlEngine*, QJSEngine*)
{
    ApplicationActivity* shared = instance();
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

bool ApplicationActivity::active() const
{
    if (override_)
        return *override_;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void ApplicationActivity::setOverride(std::optional<bool> active)
{
    // Compares the effective value, so overriding an active application with true signals nothing.
    const bool before = this->active();
    override_ = active;
    if (this->active() != before)
        emit activeChanged();
}

} // namespace rz
