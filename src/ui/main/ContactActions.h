#pragma once

#include "store/PhoneStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqml.h>

#include <functional>

namespace rz {

// What the contacts page does with a row beyond the store's own operations: the entries of
// its context menu, the contact the editor opens for it, and showing a system contact's card
// in the desktop's program for it.
//   ContactActions {}   menuEntries(…), editableContact(id), openInContactsApp(id)
class ContactActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // Acts on the shared store (SharedObjects) and opens files with the desktop's default
    // program, unless a test hands others.
    explicit ContactActions(QObject* parent = nullptr);
    void setStore(PhoneStore* store) { store_ = store; }
    void setOpener(std::function<bool(const QUrl&)> open) { open_ = std::move(open); }

    // The context menu of a row, in order, as keys: "call", "copy", "addFavorite" or
    // "removeFavorite", "markVip" or "removeVip", then for a row of the system contacts or the
    // router "takeOver" (and "openInContactsApp" for the system contacts), for an own row
    // "edit", "separator", "delete".
    Q_INVOKABLE static QStringList menuEntries(bool fromSystemContacts, bool fromRouter, bool favorite, bool vip);

    // The id of the own contact the editor opens for a row: the row itself when it is own; a
    // row of the system contacts or the router is taken over first (the own contact with its
    // number, or a new own copy), so the copy stays even when the editor is cancelled. "" for
    // an unknown id.
    Q_INVOKABLE QString editableContact(const QString& contactId);

    // Opens the card file the system contacts were read from for that row with the desktop's
    // default program. False, doing nothing, for another row or a card without a known file.
    Q_INVOKABLE bool openInContactsApp(const QString& contactId);

private:
    QPointer<PhoneStore> store_;
    std::function<bool(const QUrl&)> open_;
};

} // namespace rz
