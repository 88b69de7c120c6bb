#pragma once

#include "store/contacts/Contact.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqml.h>

namespace rz {

class ContactBook;

// The contacts the dial pad offers under its field (at most four), for QML.
//   roles id, displayName, initials, phone, photo (a data URL or ""), returnDials (the row
//   Return dials: the first one of a name search)
class DialSuggestions : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, DisplayNameRole, InitialsRole, PhoneRole, PhotoRole, ReturnDialsRole };

    explicit DialSuggestions(QObject* parent = nullptr);

    // The book gives the pictures.
    void setBook(const ContactBook* book) { book_ = book; }
    // The rows; Return dials the first one when `returnDialsFirst`.
    void assign(const QList<Contact>& contacts, bool returnDialsFirst);
    const QList<Contact>& contacts() const { return contacts_; }
    int count() const { return int(contacts_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QPointer<const ContactBook> book_;
    QList<Contact> contacts_;
    bool returnDialsFirst_ = false;
};

} // namespace rz
