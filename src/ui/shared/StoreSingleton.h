/*
 * Lets the QML engine fetch the PhoneStore held by SharedObjects instead of constructing one; if
 * none was set by then, qFatal ends the process.
 */
#pragma once

#include "SharedObjects.h"
#include "SharedSingleton.h"
#include "store/PhoneStore.h"

#include <QtQml/qqml.h>

namespace rz {

// PhoneStore as the QML singleton Store.
struct StoreSingleton {
    Q_GADGET
    QML_FOREIGN(rz::PhoneStore)
    QML_NAMED_ELEMENT(Store)
    QML_SINGLETON

public:
    static PhoneStore* create(QQmlEngine*, QJSEngine* engine)
    {
        return sharedSingleton(SharedObjects::get().store, engine, "Store");
    }
};

} // namespace rz
