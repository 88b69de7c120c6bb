#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <functional>

namespace rz {

// Where the main window's pages hand a number to be called (singleton Dialler in QML): the
// shared phone controller's dial, with the number exactly as stored or typed. The controller
// trims it, refuses what it cannot dial with a German text in lastError (which the window's
// alert shows) and places the call in its call mode. Tests may take the numbers instead.
class Dialler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void dial(const QString& number);

    // Tests: while set, every number goes to `recorder` and none to the controller.
    static void setRecorder(std::function<void(const QString&)> recorder);
};

} // namespace rz
