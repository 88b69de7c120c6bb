#pragma once

#include "store/account/CallMode.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// How a view names the call mode (singleton CallModeTitles in QML): "FRITZ!Box (direkt am
// Computer)", "Handy (über tel:-Programm)", "Demo-Modus (nur Simulation)".
class CallModeTitles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QString title(CallMode mode);
    // The same for a value of CallMode.Value; "" for none of them.
    Q_INVOKABLE static QString titleOf(int mode);
};

} // namespace rz
