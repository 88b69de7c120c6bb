#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

namespace rz {

class PhoneStore;

// The entries of a greeting picker of the schedule and filter pages: "Bitte wählen …" for
// none, then the store's greetings in their order by name, each carrying its id ("" for the
// first). Follows the greetings as they change. A picker finds its entry with
// ids.indexOf(storedId): an id that names no greeting gives -1, no selection.
class GreetingChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY changed)
    Q_PROPERTY(QStringList ids READ ids NOTIFY changed)
public:
    using QObject::QObject;

    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    QStringList names() const;
    QStringList ids() const;

signals:
    void storeChanged();
    void changed();

private:
    QPointer<PhoneStore> store_;
    QMetaObject::Connection following_;
};

} // namespace rz
