#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// The number line of a contact row (singleton NumberLine in QML): "label · number", or the
// number alone, or "Keine Nummer". Label and number are each isolated, so that direction marks
// in one never turn the other or the dot around.
class NumberLine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString text(const QString& label, const QString& number);
};

} // namespace rz
