// The contact side of the store: number normalisation, lookup across the three sources,
// the merged list and the operations on the own contacts.
#include "store/PhoneStore.h"

#include "store/contacts/NumberMatcher.h"
#include "store/records/RecordIds.h"

#include <QCollator>

#include <algorithm>

namespace rz {

QString PhoneStore::normalized(const QString& number)
{
    return NumberMatcher::normalized(number);
}

// Own contacts win over system contacts, and those over the box's. A number that normalises to
// fewer than three digits finds nothing, even if a contact has exactly that number.
std::optional<Contact> PhoneStore::contact(const QString& number) const
{
    NumberMatcher wanted(number);
    if (!wanted.hasDigits(3))
        return std::nullopt;
    auto search = [&](const QList<Contact>& list) -> const Contact* {
        auto it = std::find_if(list.begin(), list.end(), [&](const Contact& c) { return wanted.matches(c.phone); });
        return it == list.end() ? nullptr : &*it;
    };
    if (const Contact* own = search(contacts_))
        return *own;
    if (showAppleContacts_) {
        if (const Contact* apple = search(appleContacts_))
            return *apple;
    }
    if (const Contact* box = search(boxContacts_))
        return *box;
    return std::nullopt;
}

// Own contacts are all kept, even when two share a number. A row from the other sources joins only
// if its normalised number is new, so the order of the merges decides which source wins.
QList<Contact> PhoneStore::allContacts() const
{
    QList<Contact> result = contacts_;
    QSet<QString> seen;
    seen.reserve(contacts_.size() + appleContacts_.size() + boxContacts_.size());
    for (const Contact& c : contacts_)
        seen.insert(normalized(c.phone));
    auto merge = [&](const QList<Contact>& rows) {
        for (const Contact& row : rows) {
            QString key = normalized(row.phone);
            if (seen.contains(key))
                continue;
            // Recording the key here also drops later duplicates within the same source.
            seen.insert(key);
            result.append(row);
        }
    };
    if (showAppleContacts_)
        merge(appleContacts_);
    merge(boxContacts_);
    return result;
}

// Gives back the own contact for the row's number, copying the row only if there is none. An
// existing contact is returned unchanged, and the favourite argument then has no effect.
Contact PhoneStore::importToApp(const Contact& row, bool favorite)
{
    NumberMatcher key(row.phone);
    for (const Contact& own : contacts_) {
        if (key.matches(own.phone))
            return own;
    }
    Contact copy = row.copiedToApp(favorite);
    QList<Contact> list = contacts_;
    list.append(copy);
    setContacts(list);
    return copy;
}

// A row found by id among the own contacts is flipped. An external row is matched by number
// instead, and copied as a favourite if no own contact has it.
void PhoneStore::toggleFavorite(const Contact& row)
{
    QList<Contact> list = contacts_;
    if (qsizetype at = indexOfId(list, row.id); at >= 0) {
        list[at].favorite = !list[at].favorite;
        setContacts(list);
        return;
    }
    if (!row.isExternal())
        return;
    NumberMatcher key(row.phone);
    for (Contact& own : list) {
        if (key.matches(own.phone)) {
            // An external row only ever adds a favourite.
            own.favorite = true;
            setContacts(list);
            return;
        }
    }
    list.append(row.copiedToApp(true));
    setContacts(list);
}

void PhoneStore::setVIP(const Contact& row, bool on)
{
    Contact target = row.isExternal() ? importToApp(row, false) : row;
    // Looked up only after the import, which may have just added the target to the list.
    qsizetype at = indexOfId(contacts_, target.id);
    if (at < 0)
        return;
    QList<Contact> list = contacts_;
    // Switching off clears the value instead of storing false.
    list[at].vip = on ? std::optional<bool>(true) : std::nullopt;
    setContacts(list);
}

void PhoneStore::deleteContact(const Contact& row)
{
    setContacts(withoutId(contacts_, row.id));
}

// A contact with a known id is replaced in place and keeps its position; a new one goes to the
// end.
void PhoneStore::upsert(const Contact& contact)
{
    QList<Contact> list = contacts_;
    if (qsizetype at = indexOfId(list, contact.id); at >= 0)
        list[at] = contact;
    else
        list.append(contact);
    setContacts(list);
}

QList<Contact> PhoneStore::vipContacts() const
{
    QList<Contact> vips;
    std::copy_if(contacts_.begin(), contacts_.end(), std::back_inserter(vips), [](const Contact& c) { return c.isVip(); });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves contacts with equal names in list order.
    std::stable_sort(vips.begin(), vips.end(), [&](const Contact& a, const Contact& b) {
        return collator.compare(a.displayName(), b.displayName()) < 0;
    });
    return vips;
}

} // namespace rz
