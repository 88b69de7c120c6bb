#pragma once

#include "store/contacts/Contact.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace rz {

class ContactBook;

// The contacts the dial pad offers under its field (at most four), for QML.
//   roles id, displayName, initials, phone, photo (a data URL or "")
class DialSuggestions : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, DisplayNameRole, InitialsRole, PhoneRole, PhotoRole };

    explicit DialSuggestions(QObject* parent = nullptr);

    // The book gives the pictures.
    void setBook(const ContactBook* book) { book_ = book; }
    void assign(const QList<Contact>& contacts);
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
};

} // namespace rz
