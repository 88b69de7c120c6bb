#pragma once

#include "store/PhoneStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// The line under the contacts page: how many own contacts there are, how many numbers the
// system contacts bring (or that they are still loading, only while they are shown), how many
// entries the router's phone book has (only when it has some), and the hint about the double
// click. The counts are those of the whole sources, whatever the search shows or the merged
// list leaves out as a number already listed.
//   ContactsFooter {}   text (of the shared store)
class ContactsFooter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    struct Counts {
        qsizetype own = 0;
        bool showSystemContacts = false;
        bool systemContactsLoading = false;
        qsizetype systemNumbers = 0;
        qsizetype routerEntries = 0;
    };

    // Follows the shared store (SharedObjects), unless a test hands another.
    explicit ContactsFooter(QObject* parent = nullptr);
    void setStore(PhoneStore* store);

    QString text() const;
    static QString text(const Counts& counts);

signals:
    void textChanged();

private:
    QPointer<PhoneStore> store_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace rz
