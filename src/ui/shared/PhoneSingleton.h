/*
 * Gives QML the application's one PhoneController: the engine calls create(), which passes the
 * object held by SharedObjects through sharedSingleton() rather than constructing another.
 */
#pragma once

#include "SharedObjects.h"
#include "SharedSingleton.h"
#include "calls/PhoneController.h"

#include <QtQml/qqml.h>

namespace rz {

// PhoneController as the QML singleton Phone.
struct PhoneSingleton {
    Q_GADGET
    QML_FOREIGN(rz::PhoneController)
    QML_NAMED_ELEMENT(Phone)
    QML_SINGLETON

public:
    static PhoneController* create(QQmlEngine*, QJSEngine* engine)
    {
        return sharedSingleton(SharedObjects::get().phone, engine, "Phone");
    }
};

} // namespace rz
