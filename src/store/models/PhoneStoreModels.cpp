/*
 * Turns the store's record lists into rows that QML reads by role name. A table for each record
 * type pairs role names with getters; RecordList numbers the roles by their place in the table and
 * runs the getter when data() is asked. Some getters read only the record, others ask the store at
 * that moment, so an unchanged row can give a new answer once contacts or blocked numbers change.
 * RecordList compares records alone, so such a change needs refreshDerived() to reach the views.
 */
#include "store/models/PhoneStoreModels.h"

#include "store/records/FormatDuration.h"
#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"

namespace rz {

namespace {

// The order matters: RecordList gives the entry at place i the role Qt::UserRole + 1 + i and finds
// its getter by subtracting again. In contactRoles "id" is UserRole + 1 and "firstName" UserRole +
// 2. A new entry in the middle renumbers those after it, so look a role up by name with role().
template <typename T>
using Roles = QList<std::pair<QByteArray, typename RecordList<T>::Role>>;

// An absent value becomes an empty string, so QML gets text rather than an undefined value. Where
// absent and empty must be told apart, a table adds a role such as hasNote or hasName.
QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// The five contact lists share this table, so their role names and numbers agree and one delegate
// fits them all. The getters for isBlocked and photo keep the raw store pointer, so they must not
// run after the store is gone.
Roles<Contact> contactRoles(const PhoneStore* store)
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
        {"isBlocked", [store](const Contact& c) { return store->isBlocked(c.phone); }},
        {"photo", [store](const Contact& c) { return store->photoSource(c); }},
    };
}

// contactName and hasContactName give what was saved with the row, while title may show a newer
// name. An unset callbackNeeded or callbackDone reads as false, the same as a stored false.
Roles<CallRecord> callRoles(const PhoneStore* store)
{
    return {
        {"id", [](const CallRecord& r) { return JsonFields::uuidText(r.id); }},
        {"number", [](const CallRecord& r) { return r.number; }},
        {"contactName", [](const CallRecord& r) { return text(r.contactName); }},
        {"hasContactName", [](const CallRecord& r) { return r.contactName.has_value(); }},
        // The name a row shows: the contact found now, else the name known when the row
        // was written, else the number.
        {"title",
         [store](const CallRecord& r) -> QVariant {
             // A contact found now wins over the saved name, so renaming a contact also changes
             // the title of its old calls. Its display name is returned without a test for empty.
             if (std::optional<Contact> c = store->contact(r.number))
                 return c->displayName();
             // A saved but empty name counts as none: with number "123", an empty contactName and
             // no contact, the title is "123", although hasContactName is true.
             if (r.contactName && !r.contactName->isEmpty())
                 return *r.contactName;
             return CallFilterSettings::isAnonymous(r.number) ? QStringLiteral("Unbekannt") : r.number;
         }},
        {"direction", [](const CallRecord& r) { return rawValue(r.direction); }},
        {"startedAt", [](const CallRecord& r) { return r.startedAt.toDateTime(); }},
        {"duration", [](const CallRecord& r) { return r.duration; }},
        {"durationText", [](const CallRecord& r) { return formatDuration(r.duration); }},
        {"note", [](const CallRecord& r) { return text(r.note); }},
        {"hasNote", [](const CallRecord& r) { return r.note.has_value(); }},
        {"memo", [](const CallRecord& r) { return text(r.memo); }},
        {"hasMemo", [](const CallRecord& r) { return r.memo.has_value(); }},
        {"callbackNeeded", [](const CallRecord& r) { return r.callbackNeeded.value_or(false); }},
        {"callbackDone", [](const CallRecord& r) { return r.callbackDone.value_or(false); }},
        {"needsCallback", [](const CallRecord& r) { return r.needsCallback(); }},
        {"isAnonymous", [](const CallRecord& r) { return CallFilterSettings::isAnonymous(r.number); }},
        {"isBlocked", [store](const CallRecord& r) { return store->isBlocked(r.number); }},
    };
}

Roles<Greeting> greetingRoles(const PhoneStore* store)
{
    return {
        {"id", [](const Greeting& g) { return JsonFields::uuidText(g.id); }},
        // Empty when the stored file name is refused.
        {"fileUrl", [store](const Greeting& g) { return store->url(g).value_or(QUrl()); }},
        {"name", [](const Greeting& g) { return g.name; }},
        {"fileName", [](const Greeting& g) { return g.fileName; }},
        {"source", [](const Greeting& g) { return rawValue(g.source); }},
        {"created", [](const Greeting& g) { return g.created.toDateTime(); }},
        {"text", [](const Greeting& g) { return text(g.text); }},
        {"hasText", [](const Greeting& g) { return g.text.has_value(); }},
        {"duration", [](const Greeting& g) { return g.duration; }},
        {"durationText", [](const Greeting& g) { return formatDuration(g.duration); }},
    };
}

// The title comes from the message itself, without the contact lookup that callRoles makes through
// the store. hasTranscript is true for an empty transcript too, and an unset transcribing reads as
// false.
Roles<VoiceMessage> messageRoles(const PhoneStore* store)
{
    return {
        {"id", [](const VoiceMessage& m) { return JsonFields::uuidText(m.id); }},
        {"fileUrl", [store](const VoiceMessage& m) { return store->url(m).value_or(QUrl()); }},
        {"number", [](const VoiceMessage& m) { return m.number; }},
        {"name", [](const VoiceMessage& m) { return text(m.name); }},
        {"hasName", [](const VoiceMessage& m) { return m.name.has_value(); }},
        {"title", [](const VoiceMessage& m) { return m.title(); }},
        {"date", [](const VoiceMessage& m) { return m.date.toDateTime(); }},
        {"duration", [](const VoiceMessage& m) { return m.duration; }},
        {"durationText", [](const VoiceMessage& m) { return formatDuration(m.duration); }},
        {"fileName", [](const VoiceMessage& m) { return m.fileName; }},
        {"isNew", [](const VoiceMessage& m) { return m.isNew; }},
        {"whileBusy", [](const VoiceMessage& m) { return m.whileBusy; }},
        {"transcript", [](const VoiceMessage& m) { return text(m.transcript); }},
        {"hasTranscript", [](const VoiceMessage& m) { return m.transcript.has_value(); }},
        {"transcribing", [](const VoiceMessage& m) { return m.transcribing.value_or(false); }},
    };
}

// Takes no store because each value stands in the record itself, so these rows don't go stale when
// another list changes.
Roles<BlockedNumber> blockedRoles()
{
    return {
        {"id", [](const BlockedNumber& b) { return JsonFields::uuidText(b.id); }},
        {"number", [](const BlockedNumber& b) { return b.number; }},
        {"label", [](const BlockedNumber& b) { return b.label; }},
        {"added", [](const BlockedNumber& b) { return b.added.toDateTime(); }},
    };
}

} // namespace

// Each list has the store as its QObject parent, which deletes it; Models deletes nothing itself.
// The store is only captured here, not asked: getters run when a row is read, so the lists can be
// built before the store has any data.
PhoneStore::Models::Models(PhoneStore* store)
    : contacts(new RecordList<Contact>(contactRoles(store), store))
    , all(new RecordList<Contact>(contactRoles(store), store))
    , favorites(new RecordList<Contact>(contactRoles(store), store))
    , vips(new RecordList<Contact>(contactRoles(store), store))
    , box(new RecordList<Contact>(contactRoles(store), store))
    , calls(new RecordList<CallRecord>(callRoles(store), store))
    , openCallbacks(new RecordList<CallRecord>(callRoles(store), store))
    , greetings(new RecordList<Greeting>(greetingRoles(store), store))
    , messages(new RecordList<VoiceMessage>(messageRoles(store), store))
    , blocked(new RecordList<BlockedNumber>(blockedRoles(), store))
{
}

QList<Contact> PhoneStore::Models::favoritesOf(const QList<Contact>& list)
{
    QList<Contact> result;
    // Matching records are copied in the order of the input, so the favorites keep the sorting of
    // the list they come from.
    std::copy_if(list.begin(), list.end(), std::back_inserter(result), [](const Contact& c) { return c.favorite; });
    return result;
}

void PhoneStore::Models::setAll(const PhoneStore& store)
{
    contacts->setRows(store.contacts());
    all->setRows(store.allContacts());
    // Taken from contacts(), not allContacts(): a favorite found only in the latter does not
    // appear here.
    favorites->setRows(favoritesOf(store.contacts()));
    vips->setRows(store.vipContacts());
    box->setRows(store.boxContacts());
    calls->setRows(store.calls());
    openCallbacks->setRows(store.openCallbacks());
    greetings->setRows(store.greetings());
    messages->setRows(store.voiceMessages());
    blocked->setRows(store.blockedNumbers());
}

} // namespace rz
