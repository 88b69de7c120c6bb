#pragma once

#include <QJSEngine>
#include <QObject>

namespace rz {

// What the singletons' create functions hand to QML: the instance set through SharedObjects,
// kept in C++'s ownership so that no engine ever deletes it. A missing instance is a
// programming error of the start-up or the test set-up, not something to run without.
template <typename T>
T* sharedSingleton(T* instance, QJSEngine* engine, const char* name)
{
    if (!instance)
        qFatal("ReziziRiza.Shared: %s is used before SharedObjects::set gave it an instance", name);
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    Q_UNUSED(engine)
    return instance;
}

} // namespace rz
