/*
 * Gives QML the application's one FritzBoxSync: the engine calls create(), which passes the object
 * held by SharedObjects through sharedSingleton() rather than constructing another.
 */
#pragma once

#include "SharedObjects.h"
#include "SharedSingleton.h"
#include "router/FritzBoxSync.h"

#include <QtQml/qqml.h>

namespace rz {

// FritzBoxSync as the QML singleton FritzBox.
struct FritzBoxSingleton {
    Q_GADGET
    QML_FOREIGN(rz::FritzBoxSync)
    QML_NAMED_ELEMENT(FritzBox)
    QML_SINGLETON

public:
    static FritzBoxSync* create(QQmlEngine*, QJSEngine* engine)
    {
        return sharedSingleton(SharedObjects::get().fritzBox, engine, "FritzBox");
    }
};

} // namespace rz
