#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// The symbols for QML (singleton Symbols): the font family and the glyph of a symbol name.
// SymbolIcon uses it; a name without a row in SymbolMap draws nothing and warns, so that a
// test fails on it.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    using QObject::QObject;

    QString fontFamily() const;
    Q_INVOKABLE QString glyph(const QString& symbol) const;
};

} // namespace rz
