/*
 * Holds the rows the dial pad offers and hands them to QML role by role. The rows are replaced as
 * a whole by assign(), and data() then reads from the stored copy, asking the book only for
 * pictures.
 */
#include "DialSuggestions.h"

#include "store/contacts/ContactBook.h"
#include "store/files/JsonFields.h"

namespace rz {

DialSuggestions::DialSuggestions(QObject* parent)
    : QAbstractListModel(parent)
{
}

void DialSuggestions::assign(const QList<Contact>& contacts, bool returnDialsFirst)
{
    // The same rows again cause no reset, so a view keeps its delegates when further typing
    // changes nothing.
    if (contacts == contacts_ && returnDialsFirst == returnDialsFirst_)
        return;
    const qsizetype before = contacts_.size();
    beginResetModel();
    contacts_ = contacts;
    returnDialsFirst_ = returnDialsFirst;
    endResetModel();
    // Only a changed length is announced: four rows replaced by four others reset the model
    // without countChanged.
    if (before != contacts_.size())
        emit countChanged();
}

int DialSuggestions::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(contacts_.size());
}

QVariant DialSuggestions::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= contacts_.size())
        return {};
    const Contact& contact = contacts_.at(index.row());
    switch (role) {
    case IdRole:
        return JsonFields::uuidText(contact.id);
    case Qt::DisplayRole:
    case DisplayNameRole:
        return contact.displayName();
    case InitialsRole:
        return contact.initials();
    case PhoneRole:
        return contact.phone;
    case PhotoRole:
        return book_ ? book_->photoSource(contact) : QString();
    case ReturnDialsRole:
        return returnDialsFirst_ && index.row() == 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> DialSuggestions::roleNames() const
{
    return {{IdRole, "id"}, {DisplayNameRole, "displayName"}, {InitialsRole, "initials"}, {PhoneRole, "phone"}, {PhotoRole, "photo"},
            {ReturnDialsRole, "returnDials"}};
}

} // namespace rz
