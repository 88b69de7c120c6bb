#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// What the prerequisites step reads from the system: the distribution with its version from
// os-release, and the sound server's default microphone, asked anew each time.
//   SetupSystem.distribution, SetupSystem.version, SetupSystem.microphoneName()
class SetupSystem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString distribution READ distribution CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    using QObject::QObject;

    QString distribution() const;
    QString version() const;
    // The display name of the default microphone; "" when there is none (or no sound server).
    Q_INVOKABLE QString microphoneName() const;
    // The program's own icon drawn at the size, as a URL an Image shows (a PNG data URL).
    Q_INVOKABLE QString appIcon(int pixels) const;
};

} // namespace rz
