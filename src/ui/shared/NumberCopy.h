#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// Copying a telephone number to the clipboard (singleton NumberCopy in QML), directly or
// from the "Nummer kopieren" menu of CopyNumberMenu.
class NumberCopy : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Puts the number, without white space and line breaks at both ends, on the clipboard as
    // plain text, replacing what was there; a blank number as the empty text.
    Q_INVOKABLE static void copy(const QString& number);
    // Whether the copy item is offered: not for a number that is no real number (empty, an
    // anonymous-caller word, no digit at all).
    Q_INVOKABLE static bool canCopy(const QString& number);
};

} // namespace rz
