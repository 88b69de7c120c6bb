/*
 * Lets the QML engine fetch the ThemeSettings held by SharedObjects instead of constructing one;
 * if none was set by then, qFatal ends the process.
 */
#pragma once

#include "SharedObjects.h"
#include "SharedSingleton.h"
#include "app/look/ThemeSettings.h"

#include <QtQml/qqml.h>

namespace rz {

// ThemeSettings as the QML singleton Theme.
struct ThemeSingleton {
    Q_GADGET
    QML_FOREIGN(rz::ThemeSettings)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

public:
    static ThemeSettings* create(QQmlEngine*, QJSEngine* engine)
    {
        return sharedSingleton(SharedObjects::get().theme, engine, "Theme");
    }
};

} // namespace rz
