#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// The initials an avatar shows for a name (singleton AvatarInitials in QML:
// AvatarInitials.of(name)). The name is split at blanks and commas; of the first two pieces
// the first character counts when it is a letter; the result is upper case, or "#" when
// nothing is left (no name, an empty name, a telephone number).
class AvatarInitials : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QString initials(const QString& name);
    Q_INVOKABLE QString of(const QString& name) const { return initials(name); }
};

} // namespace rz
