#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

// The ringtone page's list (singleton RingtoneChoices): every ringtone in its declaration
// order as {tone, title, subtitle}.
class RingtoneChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)

public:
    using QObject::QObject;

    static QVariantList rows();
};

} // namespace rz
