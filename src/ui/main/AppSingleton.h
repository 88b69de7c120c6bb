#pragma once

#include "app/ReziziRizaApp.h"
#include "ui/shared/SharedSingleton.h"

#include <QtQml/qqml.h>

namespace rz {

// The application shell as the QML singleton App: the instance the program made.
struct AppSingleton {
    Q_GADGET
    QML_FOREIGN(rz::ReziziRizaApp)
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON

public:
    static ReziziRizaApp* create(QQmlEngine*, QJSEngine* engine)
    {
        return sharedSingleton(ReziziRizaApp::instance(), engine, "App");
    }
};

} // namespace rz
