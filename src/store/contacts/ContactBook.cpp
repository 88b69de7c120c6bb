// The own contacts, the merged list, lookups and the operations of the contact editor and
// the lists.
#include "store/contacts/ContactBook.h"

#include "platform/desktop/Preferences.h"
#include "store/StoreContext.h"
#include "store/blocking/BlockList.h"
#include "store/contacts/NumberMatcher.h"
#include "store/files/DataFiles.h"
#include "store/files/JsonFields.h"

#include <QCollator>

#include <algorithm>

namespace rz {

namespace {

const QString contactsFile = QStringLiteral("contacts.json");
const QString boxContactsFile = QStringLiteral("fritzbox-telefonbuch.json");

// Three made-up first-start contacts: a person and a practice in one area, and a mobile.
QList<Contact> sampleContacts()
{
    auto make = [](const QString& first, const QString& last, const QString& phone, bool favorite) {
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        c.favorite = favorite;
        return c;
    };
    return {
        make(QStringLiteral("Erika"), QStringLiteral("Mustermann"), QStringLiteral("030 12345678"), true),
        make(QStringLiteral("Hausarztpraxis"), QStringLiteral("Am Park"), QStringLiteral("030 87654321"), true),
        make(QStringLiteral("Max"), QStringLiteral("Beispiel"), QStringLiteral("0151 23456789"), false),
    };
}

// Gives views an empty string where the optional value is absent.
QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// Maps role names to functions of a row. "isBlocked" and "photo" also read state outside the
// record, so their values can change while the row stays equal; refreshBlocked() and
// refreshPictures() exist for that. Both lambdas hold references, so the block list and the book
// must outlive any use of the roles.
QList<std::pair<QByteArray, RecordList<Contact>::Role>> contactRoles(const BlockList& blocking, const ContactBook& book)
{
    return {
        {"id", [](const Contact& c) { return JsonFields::uuidText(c.id); }},
        {"firstName", [](const Contact& c) { return c.firstName; }},
        {"lastName", [](const Contact& c) { return c.lastName; }},
        {"displayName", [](const Contact& c) { return c.displayName(); }},
        {"initials", [](const Contact& c) { return c.initials(); }},
        {"phone", [](const Contact& c) { return c.phone; }},
        {"phoneLabel", [](const Contact& c) { return text(c.phoneLabel); }},
        {"email", [](const Contact& c) { return c.email; }},
        {"notes", [](const Contact& c) { return c.notes; }},
        {"favorite", [](const Contact& c) { return c.favorite; }},
        {"isVip", [](const Contact& c) { return c.isVip(); }},
        {"isExternal", [](const Contact& c) { return c.isExternal(); }},
        {"fromAppleContacts", [](const Contact& c) { return c.appleIdentifier.has_value(); }},
        {"fromBox", [](const Contact& c) { return c.boxIdentifier.has_value(); }},
        {"isBlocked", [&blocking](const Contact& c) { return blocking.isBlocked(c.phone); }},
        {"photo", [&book](const Contact& c) { return book.photoSource(c); }},
    };
}

QList<Contact> favoritesOf(const QList<Contact>& list)
{
    QList<Contact> result;
    std::copy_if(list.begin(), list.end(), std::back_inserter(result), [](const Contact& c) { return c.favorite; });
    return result;
}

} // namespace

// The role tables take a reference to this book while it is still being built; the roles must not
// be read before the constructor is done. filtered_ is built on all_, so all_ has to be
// initialised first.
ContactBook::ContactBook(StoreContext& context, const BlockList& blocking,
                         std::function<std::shared_ptr<AppleContacts>(const QString&)> makeAppleContacts, QObject* parent)
    : QObject(parent)
    , context_(context)
    , own_(new RecordList<Contact>(contactRoles(blocking, *this), this))
    , box_(new RecordList<Contact>(contactRoles(blocking, *this), this))
    , apple_(new RecordList<Contact>(contactRoles(blocking, *this), this))
    , all_(new RecordList<Contact>(contactRoles(blocking, *this), this))
    , favorites_(new RecordList<Contact>(contactRoles(blocking, *this), this))
    , vips_(new RecordList<Contact>(contactRoles(blocking, *this), this))
    , filtered_(new ContactFilterModel(all_, this))
    , makeAppleContacts_(std::move(makeAppleContacts))
{
}

ContactBook::~ContactBook() = default;

void ContactBook::load()
{
    Preferences& prefs = context_.preferences();
    context_.dataFiles().load(contactsFile, *own_, sampleContacts());
    context_.dataFiles().load(boxContactsFile, *box_);
    showAppleContacts_ = prefs.boolValue(QStringLiteral("showAppleContacts")).value_or(false);
    saveToAppleContacts_ = prefs.boolValue(QStringLiteral("saveToAppleContacts")).value_or(false);
    // Both indexes must be filled before sourcesChanged(), which reads their keys by row position.
    // The system index is not rebuilt here: its rows arrive later through setApple().
    ownIndex_.rebuild(own());
    boxIndex_.rebuild(box());
    favorites_->assign(favoritesOf(own()));
    vips_->assign(vipContacts());
    sourcesChanged();
}

// --- The sources

void ContactBook::saveOwn()
{
    context_.dataFiles().save(contactsFile, *own_);
}

void ContactBook::setOwn(const QList<Contact>& list)
{
    // Compared before the assignment, because own() refers to the live rows and would equal the
    // list afterwards. An equal list is still written to disk but causes no signals.
    bool changed = own() != list;
    own_->assign(list);
    saveOwn();
    if (changed)
        ownChanged();
}

// After every change of the own contacts: the lists derived from them and the names found.
void ContactBook::ownChanged()
{
    // The index comes first: sourcesChanged() takes the key of own row i from position i of it, so
    // a stale index would hide the wrong rows.
    ownIndex_.rebuild(own());
    favorites_->assign(favoritesOf(own()));
    vips_->assign(vipContacts());
    emit contactsChanged();
    sourcesChanged();
}

// A new own contact at the end. Unless it hides a system or router row of its number, the
// merged list only gains it behind the other own contacts.
void ContactBook::ownAppended()
{
    // Expects the new row to be in own_ already, as its last one, and not yet in the index or the
    // merged list.
    const Contact& added = own().last();
    ownIndex_.append(added);
    const QString& key = ownIndex_.keyAt(own().size() - 1);
    // A key found in a shown source means that the merged list may hold a row which the new
    // contact now replaces. Taking that row out needs the full rebuild.
    bool hides = (showAppleContacts_ && appleIndex_.contains(key)) || boxIndex_.contains(key);
    // The second test guards the insert position: the merged list must at least hold the other own
    // contacts.
    if (hides || all().size() < own().size() - 1) {
        ownChanged();
        return;
    }
    // With three own contacts and two router rows, the fourth own contact goes in at index 3,
    // ahead of both router rows, and the merged list grows from five to six.
    all_->insert(own().size() - 1, added);
    if (added.favorite)
        favorites_->assign(favoritesOf(own()));
    if (added.isVip())
        vips_->assign(vipContacts());
    emit contactsChanged();
    emit namesChanged();
}

// An own contact left the list. Unless its number let the merged list hide a system or
// router row, the merged list only loses it.
void ContactBook::ownRemoved(qsizetype at, const Contact& gone)
{
    // Copied, not referenced, because the next step takes this entry out of the index. The caller
    // has already removed the row from own_, so the key can be had only from here.
    QString key = ownIndex_.keyAt(at);
    ownIndex_.removeAt(at);
    bool hid = (showAppleContacts_ && appleIndex_.contains(key)) || boxIndex_.contains(key);
    // The id confirms that the merged list still has the removed contact at the same position. If
    // it does not, removing by position would drop another row, so everything is rebuilt.
    if (hid || all().size() <= at || all().at(at).id != gone.id) {
        ownChanged();
        return;
    }
    all_->removeAt(at);
    if (gone.favorite)
        favorites_->assign(favoritesOf(own()));
    if (gone.isVip())
        vips_->assign(vipContacts());
    emit contactsChanged();
    emit namesChanged();
}

// One own contact changed in place. When its number stayed, the indexes and the merged
// list's order stay too (own contacts lead it in their order): only its rows are told, and
// names found by number change only with its name.
void ContactBook::ownReplaced(qsizetype at, const Contact& before)
{
    const Contact& now = own().at(at);
    // A new number can hide or uncover rows of the other sources and changes the index key, so it
    // takes the full path, as does a merged list out of step with the own one.
    if (before.phone != now.phone || all().size() <= at || all().at(at).id != now.id) {
        ownChanged();
        return;
    }
    all_->replace(at, now);
    // Either state counts: the row may have joined the favourites, left them, or stayed in with
    // edited fields. The VIP test below works the same way and also restores the order after a
    // change of name.
    if (before.favorite || now.favorite)
        favorites_->assign(favoritesOf(own()));
    if (before.isVip() || now.isVip())
        vips_->assign(vipContacts());
    emit contactsChanged();
    if (before.displayName() != now.displayName())
        emit namesChanged();
}

void ContactBook::setBox(const QList<Contact>& list)
{
    // The cache file is written in either case, but an unchanged phone book stops before the
    // index, the signals and the merged list.
    bool changed = box() != list;
    box_->assign(list);
    context_.dataFiles().save(boxContactsFile, *box_);
    if (!changed)
        return;
    boxIndex_.rebuild(box());
    emit boxContactsChanged();
    sourcesChanged();
}

void ContactBook::setApple(const QList<Contact>& list)
{
    if (apple() == list)
        return;
    // The rows and their index change together before the signal, so a listener that looks up a
    // number gets matching positions. Nothing is saved here, as the mirror is read again from the
    // cards. While the switch is off the merged list does not contain these rows and can stay.
    apple_->assign(list);
    appleIndex_.rebuild(apple());
    emit appleContactsChanged();
    if (showAppleContacts_)
        sourcesChanged();
}

// The merged list: every own contact, then each system and router row whose normalised
// number no listed row has.
void ContactBook::sourcesChanged()
{
    // Suppose the own list has number A, the system contacts A and B, the router B and C. The
    // result is own A, system B, router C; with the system contacts switched off it is own A,
    // router B, router C.
    QList<Contact> merged = own();
    QSet<QString> seen;
    seen.reserve(own().size() + apple().size() + box().size());
    // Own rows are all kept, even two with the same number; their keys only block rows of the
    // later sources.
    for (qsizetype i = 0; i < own().size(); ++i)
        seen.insert(ownIndex_.keyAt(i));
    auto merge = [&](const QList<Contact>& rows, const NumberIndex& keys) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString& key = keys.keyAt(i);
            if (seen.contains(key))
                continue;
            // Recording the key here also drops a second row with the same number within one
            // source.
            seen.insert(key);
            merged.append(rows.at(i));
        }
    };
    if (showAppleContacts_)
        merge(apple(), appleIndex_);
    merge(box(), boxIndex_);
    all_->assign(merged);
    // An own contact's picture may come from a mirrored row with its number, so its derived roles
    // depend on the other sources too.
    own_->refreshDerived();
    emit namesChanged();
}

void ContactBook::refreshBlocked()
{
    for (RecordList<Contact>* model : {own_, box_, apple_, all_, favorites_, vips_})
        model->refreshDerived();
}

// --- Lookups

std::optional<Contact> ContactBook::contact(const QString& number) const
{
    QString key = NumberMatcher::normalized(number);
    // Too short a key is refused before any index is asked: two characters find nothing, three are
    // looked up.
    if (key.size() < 3)
        return std::nullopt;
    // The index returns a row position, negative when there is none. That position is valid for
    // own() only while index and list are changed together, which the own...() handlers take care
    // of.
    if (qsizetype at = ownIndex_.find(key); at >= 0)
        return own().at(at);
    if (showAppleContacts_) {
        if (qsizetype at = appleIndex_.find(key); at >= 0)
            return apple().at(at);
    }
    if (qsizetype at = boxIndex_.find(key); at >= 0)
        return box().at(at);
    return std::nullopt;
}

std::optional<QString> ContactBook::nameFor(const QString& number) const
{
    // A contact without a name still gives a result: displayName() then falls back to its stored
    // number. Nothing is returned only when no contact was found.
    std::optional<Contact> found = contact(number);
    if (!found)
        return std::nullopt;
    return found->displayName();
}

QList<Contact> ContactBook::vipContacts() const
{
    QList<Contact> vips;
    std::copy_if(own().begin(), own().end(), std::back_inserter(vips), [](const Contact& c) { return c.isVip(); });
    // The collator compares by locale rules. Names that differ only in case count as equal, and
    // the stable sort leaves them in the order of the own list.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(vips.begin(), vips.end(), [&](const Contact& a, const Contact& b) {
        return collator.compare(a.displayName(), b.displayName()) < 0;
    });
    return vips;
}

// --- Operations on the own contacts

Contact ContactBook::importToApp(const Contact& row, bool favorite)
{
    // A number already among the own contacts wins: that contact is returned as it is, the
    // favorite argument has no effect and nothing is written.
    if (qsizetype at = ownIndex_.find(NumberMatcher::normalized(row.phone)); at >= 0)
        return own().at(at);
    Contact copy = row.copiedToApp(favorite);
    // The order matters: ownAppended() reads the new contact as the last own row, so it has to be
    // appended before the call.
    own_->append(copy);
    saveOwn();
    ownAppended();
    return copy;
}

void ContactBook::toggleFavorite(const Contact& row)
{
    // The id is tried first. A system or router row has no own row under its id, so it is matched
    // by number; any other unknown row is ignored.
    qsizetype at = own_->indexOf(row.id);
    if (at < 0 && row.isExternal())
        at = ownIndex_.find(NumberMatcher::normalized(row.phone));
    else if (at < 0)
        return;
    if (at < 0) {
        // No own contact has the number yet, so the external row is copied and starts out as a
        // favourite.
        own_->append(row.copiedToApp(true));
        saveOwn();
        ownAppended();
        return;
    }
    // A copy, since ownReplaced() needs the old state after the row has been overwritten.
    Contact before = own().at(at);
    Contact edited = before;
    // An external row only ever adds a favourite.
    edited.favorite = edited.id == row.id ? !edited.favorite : true;
    bool changed = own_->replace(at, edited);
    saveOwn();
    if (changed)
        ownReplaced(at, before);
}

void ContactBook::setVIP(const Contact& row, bool on)
{
    // VIPs are kept on own contacts, so an external row is first exchanged for its own
    // counterpart, an existing one or a new copy. The rest works with that contact's id.
    Contact target = row.isExternal() ? importToApp(row, false) : row;
    qsizetype at = own_->indexOf(target.id);
    if (at < 0)
        return;
    Contact before = own().at(at);
    Contact edited = before;
    // Off is stored as an absent value, not as false, so the "vip" key is left out of the file and
    // a contact that never had the mark stays equal to its old record.
    edited.vip = on ? std::optional<bool>(true) : std::nullopt;
    bool changed = own_->replace(at, edited);
    saveOwn();
    if (changed)
        ownReplaced(at, before);
}

void ContactBook::deleteContact(const Contact& row)
{
    // Position and copy must be taken before the removal, after which neither can be found.
    qsizetype first = own_->indexOf(row.id);
    Contact gone = first >= 0 ? own().at(first) : Contact();
    qsizetype removed = own_->removeAll(row.id);
    // Written even when nothing was removed, like every assignment of the list.
    saveOwn();
    // One removed row can be handled by its position. With several rows of the same id only the
    // first position is known, so the lists are rebuilt; with none, no signal is sent.
    if (removed == 1)
        ownRemoved(first, gone);
    else if (removed > 1)
        ownChanged();
}

void ContactBook::upsert(const Contact& contact)
{
    // The id decides between adding and replacing. The number is not checked here, so two own
    // contacts may share one.
    qsizetype at = own_->indexOf(contact.id);
    if (at < 0) {
        own_->append(contact);
        saveOwn();
        ownAppended();
        return;
    }
    Contact before = own().at(at);
    bool changed = own_->replace(at, contact);
    saveOwn();
    if (changed)
        ownReplaced(at, before);
}

// --- For QML

std::optional<Contact> ContactBook::findRow(const QString& contactId) const
{
    // Text that is not a valid id ends the search before any list is touched.
    std::optional<QUuid> id = JsonFields::parseUuid(contactId);
    if (!id)
        return std::nullopt;
    // The merged, favourite and VIP lists hold copies of rows from these three, so they need no
    // search.
    for (const RecordList<Contact>* list : {own_, apple_, box_}) {
        if (qsizetype at = list->indexOf(*id); at >= 0)
            return list->at(at);
    }
    return std::nullopt;
}

QVariantMap ContactBook::lookup(const QString& number) const
{
    std::optional<Contact> found = contact(number);
    if (!found)
        return {};
    // Absent optional fields have no key in this map. The values added below are computed and
    // therefore present for any contact found.
    QVariantMap map = found->toJson().toVariantMap();
    map.insert(QStringLiteral("displayName"), found->displayName());
    map.insert(QStringLiteral("initials"), found->initials());
    map.insert(QStringLiteral("isVip"), found->isVip());
    map.insert(QStringLiteral("isExternal"), found->isExternal());
    map.insert(QStringLiteral("photo"), photoSource(*found));
    return map;
}

void ContactBook::toggleFavorite(const QString& contactId)
{
    // An id no source knows does nothing; the two operations below treat it the same way.
    if (std::optional<Contact> row = findRow(contactId))
        toggleFavorite(*row);
}

void ContactBook::setVIP(const QString& contactId, bool on)
{
    if (std::optional<Contact> row = findRow(contactId))
        setVIP(*row, on);
}

void ContactBook::deleteContact(const QString& contactId)
{
    if (std::optional<Contact> row = findRow(contactId))
        deleteContact(*row);
}

QString ContactBook::importToApp(const QString& contactId, bool favorite)
{
    std::optional<Contact> row = findRow(contactId);
    if (!row)
        return {};
    return JsonFields::uuidText(importToApp(*row, favorite).id);
}

QString ContactBook::saveContact(const QVariantMap& fields)
{
    // Starts with a fresh id. It is kept when the given id is missing or belongs to no own
    // contact, for example the id of a router row, so the caller has to go on with the id
    // returned.
    Contact contact;
    std::optional<QString> previousPhone;
    std::optional<QUuid> id = JsonFields::parseUuid(fields.value(QStringLiteral("id")).toString());
    if (qsizetype at = id ? own_->indexOf(*id) : -1; at >= 0) {
        contact = own().at(at);
        // Remembered before the fields below overwrite it; the write-back is given the old number
        // besides the new one.
        previousPhone = contact.phone;
    }
    // A key missing from the map leaves the field as it was, while a key with an empty text clears
    // it.
    auto take = [&](const char* key, QString& field) {
        QString name = QString::fromLatin1(key);
        if (fields.contains(name))
            field = fields.value(name).toString();
    };
    take("firstName", contact.firstName);
    take("lastName", contact.lastName);
    take("phone", contact.phone);
    take("email", contact.email);
    take("notes", contact.notes);
    if (fields.contains(QStringLiteral("favorite")))
        contact.favorite = fields.value(QStringLiteral("favorite")).toBool();
    if (fields.contains(QStringLiteral("isVip")))
        contact.vip = fields.value(QStringLiteral("isVip")).toBool() ? std::optional<bool>(true) : std::nullopt;
    // Stored before the write-back starts, because applySyncResult() later looks the contact up by
    // its id to record the card it was linked to.
    upsert(contact);
    if (saveToAppleContacts_)
        syncToApple(contact, previousPhone);
    return JsonFields::uuidText(contact.id);
}

} // namespace rz
