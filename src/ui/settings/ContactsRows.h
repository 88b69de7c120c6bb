#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// Which rows the contacts page shows, and the count text (singleton ContactsRows). The
// access status shows once: in "Anzeigen" while the system contacts are used, else in
// "Sichern" while saving to them is on.
class ContactsRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static bool accessInSaveSection(bool useSystemContacts, bool saveToSystemContacts)
    {
        return saveToSystemContacts && !useSystemContacts;
    }
    static bool syncMessageShown(bool saveToSystemContacts, const QString& message)
    {
        return saveToSystemContacts && !message.isEmpty();
    }
    // "wird geladen …" while a load runs, else the count as a plain decimal number.
    static QString foundNumbers(bool loading, int count)
    {
        return loading ? QStringLiteral("wird geladen …") : QString::number(count);
    }

    Q_INVOKABLE bool accessInSave(bool use, bool save) const { return accessInSaveSection(use, save); }
    Q_INVOKABLE bool showsSyncMessage(bool save, const QString& message) const { return syncMessageShown(save, message); }
    Q_INVOKABLE QString found(bool loading, int count) const { return foundNumbers(loading, count); }
};

} // namespace rz
