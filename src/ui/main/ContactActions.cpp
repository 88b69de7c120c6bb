/*
 * Supplies the contacts page with menu keys, an editable contact id and the opening of a card
 * file. The two methods that take an id look the row up in the contact book of store_ and give an
 * empty or false result when there is no store or no such row. Files are opened through open_, a
 * replaceable function.
 */
#include "ContactActions.h"

#include "store/files/JsonFields.h"
#include "ui/shared/SharedObjects.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace rz {

ContactActions::ContactActions(QObject* parent)
    : QObject(parent)
    , store_(SharedObjects::get().store)
    , open_([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

QStringList ContactActions::menuEntries(bool fromSystemContacts, bool fromRouter, bool favorite, bool vip)
{
    QStringList entries = {QStringLiteral("call"), QStringLiteral("copy"),
                           favorite ? QStringLiteral("removeFavorite") : QStringLiteral("addFavorite"),
                           vip ? QStringLiteral("removeVip") : QStringLiteral("markVip")};
    // A row from outside cannot be edited or deleted here, only taken over. A plain router row
    // thus ends with "takeOver", a system contact with "openInContactsApp" after it.
    if (fromSystemContacts || fromRouter) {
        entries.append(QStringLiteral("takeOver"));
        if (fromSystemContacts)
            entries.append(QStringLiteral("openInContactsApp"));
    } else {
        entries.append({QStringLiteral("edit"), QStringLiteral("separator"), QStringLiteral("delete")});
    }
    return entries;
}

QString ContactActions::editableContact(const QString& contactId)
{
    if (!store_)
        return {};
    ContactBook& book = *store_->contactBook();
    const std::optional<Contact> row = book.findRow(contactId);
    if (!row)
        return {};
    // Asking for the id of an external row changes the book, because the import happens here and
    // not when the editor saves.
    return JsonFields::uuidText(row->isExternal() ? book.importToApp(*row, false).id : row->id);
}

bool ContactActions::openInContactsApp(const QString& contactId)
{
    if (!store_)
        return false;
    const ContactBook& book = *store_->contactBook();
    const std::optional<Contact> row = book.findRow(contactId);
    if (!row)
        return false;
    // Only a path the mirror read the card from: an identifier never becomes a path.
    const std::optional<QString> file = book.cardFile(*row);
    // The file may have been removed since the card was read, and a directory must not be opened
    // either.
    if (!file || !QFileInfo(*file).isFile())
        return false;
    return open_(QUrl::fromLocalFile(*file));
}

} // namespace rz
