// The store's face to QML: list models, settings as maps, and the operations with ids as
// strings.
#include "store/PhoneStore.h"

#include "store/files/JsonFields.h"
#include "store/models/PhoneStoreModels.h"
#include "store/records/RecordIds.h"

#include <QJsonArray>
#include <QJsonObject>

namespace rz {

namespace {

// Sets or removes the value at a dotted path ("busy.enabled", "days.2.from") inside a JSON
// value. Nothing when the path does not exist or the new value's type differs from the
// stored one (a key that is absent may be added).
std::optional<QJsonValue> replaceAt(const QJsonValue& current, QStringView path, const QJsonValue& value)
{
    // For "days.2.from" the head is "days" and the rest "2.from"; the next level splits that into
    // "2" and "from". The last part has no dot, so dot is -1 there, and that marks the level where
    // the value is written.
    qsizetype dot = path.indexOf(u'.');
    QStringView head = dot < 0 ? path : path.left(dot);
    QStringView rest = dot < 0 ? QStringView() : path.mid(dot + 1);
    // Compares JSON types only, so a number cannot take the place of a bool. A missing key reads
    // as undefined and therefore accepts a value of any type, as does a stored null.
    auto fits = [&](const QJsonValue& old) {
        return old.isUndefined() || old.isNull() || value.isNull() || old.type() == value.type();
    };
    if (current.isObject()) {
        QJsonObject object = current.toObject();
        QString key = head.toString();
        if (dot < 0) {
            if (!fits(object.value(key)))
                return std::nullopt;
            // Null stands for "no value": the key disappears instead of being stored as null, and
            // removing an absent key still counts as success.
            if (value.isNull())
                object.remove(key);
            else
                object.insert(key, value);
            return object;
        }
        // Only the last key of a path may be new. A misspelt key further up fails here instead of
        // creating a branch.
        if (!object.contains(key))
            return std::nullopt;
        std::optional<QJsonValue> inner = replaceAt(object.value(key), rest, value);
        if (!inner)
            return std::nullopt;
        // object is a copy, so the changed inner value has to be put back on each level on the way
        // out. A failure deeper down returns before this and leaves the caller's value as it was.
        object.insert(key, *inner);
        return object;
    }
    if (current.isArray()) {
        QJsonArray array = current.toArray();
        bool ok = false;
        int index = head.toInt(&ok);
        // Arrays keep their length: with seven entries, index 6 is the last one accepted, and 7
        // fails instead of appending.
        if (!ok || index < 0 || index >= array.size())
            return std::nullopt;
        if (dot < 0) {
            // Null is refused here, unlike in an object, because taking an element out would shift
            // the index of those behind it.
            if (value.isNull() || !fits(array.at(index)))
                return std::nullopt;
            array.replace(index, value);
            return array;
        }
        std::optional<QJsonValue> inner = replaceAt(array.at(index), rest, value);
        if (!inner)
            return std::nullopt;
        array.replace(index, *inner);
        return array;
    }
    // The path goes on, but a plain value such as a bool or a text has nothing below it.
    return std::nullopt;
}

// A QML value in the JSON form of the records: dates as seconds since 2001.
QJsonValue jsonFromQml(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Null);
    // This has to come before fromVariant, which would turn the date into ISO text; replaceAt
    // would then refuse the text where a number is stored.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return TimePoint::fromDateTime(value.toDateTime()).sinceReference();
    return QJsonValue::fromVariant(value);
}

} // namespace

QAbstractListModel* PhoneStore::contactsModel() const
{
    return models_->contacts;
}

QAbstractListModel* PhoneStore::allContactsModel() const
{
    return models_->all;
}

QAbstractListModel* PhoneStore::favoriteContactsModel() const
{
    return models_->favorites;
}

QAbstractListModel* PhoneStore::vipContactsModel() const
{
    return models_->vips;
}

QAbstractListModel* PhoneStore::callsModel() const
{
    return models_->calls;
}

QAbstractListModel* PhoneStore::openCallbacksModel() const
{
    return models_->openCallbacks;
}

QAbstractListModel* PhoneStore::greetingsModel() const
{
    return models_->greetings;
}

QAbstractListModel* PhoneStore::voiceMessagesModel() const
{
    return models_->messages;
}

QAbstractListModel* PhoneStore::blockedNumbersModel() const
{
    return models_->blocked;
}

QAbstractListModel* PhoneStore::boxContactsModel() const
{
    return models_->box;
}

// The map is a snapshot under the record's JSON keys. Changing it in QML does not reach the store;
// edits go through setSettingField, whose paths use the same keys.
QVariantMap PhoneStore::announcementSettingsMap() const
{
    return announcementSettings_.toJson().toVariantMap();
}

QVariantMap PhoneStore::businessHoursMap() const
{
    return businessHours_.toJson().toVariantMap();
}

QVariantMap PhoneStore::vacationMap() const
{
    QVariantMap map = vacation_.toJson().toVariantMap();
    // Both ends of the vacation are added as QDateTime values, so QML can use them as dates
    // without converting seconds.
    map.insert(QStringLiteral("fromDate"), vacation_.from.toDateTime());
    map.insert(QStringLiteral("toDate"), vacation_.to.toDateTime());
    return map;
}

QVariantMap PhoneStore::callFilterMap() const
{
    return callFilter_.toJson().toVariantMap();
}

QVariantMap PhoneStore::quickActionsMap() const
{
    return quickActions_.toJson().toVariantMap();
}

// Works on a copy of the record's JSON and hands the result to the ordinary setter, so a rejected
// edit leaves the setting untouched. True means the setter was called, even if the value was the
// same as before; an unknown setting name gives false.
bool PhoneStore::setSettingField(const QString& setting, const QString& path, const QVariant& value)
{
    QJsonValue leaf = jsonFromQml(value);
    // Edits the record's JSON form, reads the result back and sets it; false when either
    // step fails.
    auto write = [&](const auto& current, auto read, auto set) {
        std::optional<QJsonValue> edited = replaceAt(current.toJson(), path, leaf);
        auto record = edited ? read(*edited) : std::nullopt;
        if (record)
            (this->*set)(*record);
        return record.has_value();
    };
    if (setting == QStringLiteral("announcementSettings"))
        return write(announcementSettings_, &AnnouncementSettings::fromJson, &PhoneStore::setAnnouncementSettings);
    if (setting == QStringLiteral("businessHours"))
        return write(businessHours_, &BusinessHours::fromJson, &PhoneStore::setBusinessHours);
    if (setting == QStringLiteral("vacation")) {
        // Reading a vacation also needs the current moment, so the store's own clock is passed
        // along.
        auto read = [this](const QJsonValue& edited) { return VacationSettings::fromJson(edited, now()); };
        return write(vacation_, read, &PhoneStore::setVacation);
    }
    if (setting == QStringLiteral("callFilter"))
        return write(callFilter_, &CallFilterSettings::fromJson, &PhoneStore::setCallFilter);
    if (setting == QStringLiteral("quickActions")) {
        auto readBack = [](const QJsonValue& edited) -> std::optional<QuickActionSettings> {
            // The tolerant reading would quietly swap a broken value for its fallback: only a
            // value that reads back unchanged is taken.
            std::optional<QuickActionSettings> quick = QuickActionSettings::fromJson(edited);
            // The whole object is compared, so an added key that toJson does not write back is
            // refused too.
            if (!quick || quick->toJson() != edited.toObject())
                return std::nullopt;
            return quick;
        };
        return write(quickActions_, readBack, &PhoneStore::setQuickActions);
    }
    return false;
}

// Searches the own contacts first, then the system contacts, then the router's; the first match
// wins. The row is returned as a copy, so it stays valid when the operation that receives it
// changes the lists.
std::optional<Contact> PhoneStore::findRow(const QString& contactId) const
{
    std::optional<QUuid> id = JsonFields::parseUuid(contactId);
    if (!id)
        return std::nullopt;
    for (const QList<Contact>* list : {&contacts_, &appleContacts_, &boxContacts_}) {
        if (qsizetype at = indexOfId(*list, *id); at >= 0)
            return list->at(at);
    }
    return std::nullopt;
}

// No match gives an empty map. The keys added below are computed by methods of the contact;
// "isVip" is also the key that saveContact reads.
QVariantMap PhoneStore::lookup(const QString& number) const
{
    std::optional<Contact> found = contact(number);
    if (!found)
        return {};
    QVariantMap map = found->toJson().toVariantMap();
    map.insert(QStringLiteral("displayName"), found->displayName());
    map.insert(QStringLiteral("initials"), found->initials());
    map.insert(QStringLiteral("isVip"), found->isVip());
    map.insert(QStringLiteral("isExternal"), found->isExternal());
    return map;
}

void PhoneStore::toggleFavorite(const QString& contactId)
{
    // The call inside picks the overload taking a Contact, so this does not recurse. A malformed
    // or unknown id does nothing.
    if (std::optional<Contact> row = findRow(contactId))
        toggleFavorite(*row);
}

void PhoneStore::setVIP(const QString& contactId, bool on)
{
    if (std::optional<Contact> row = findRow(contactId))
        setVIP(*row, on);
}

void PhoneStore::deleteContact(const QString& contactId)
{
    if (std::optional<Contact> row = findRow(contactId))
        deleteContact(*row);
}

QString PhoneStore::importToApp(const QString& contactId, bool favorite)
{
    std::optional<Contact> row = findRow(contactId);
    if (!row)
        return {};
    // Returns the id of the contact importToApp handed back, which callers should use from then on
    // instead of contactId. An empty text means no row was found.
    return JsonFields::uuidText(importToApp(*row, favorite).id);
}

QString PhoneStore::saveContact(const QVariantMap& fields)
{
    Contact contact;
    std::optional<QString> previousPhone;
    std::optional<QUuid> id = JsonFields::parseUuid(fields.value(QStringLiteral("id")).toString());
    // Only the own contacts are searched. A missing, malformed or foreign id leaves the
    // default-constructed contact in place, and the id passed in is not adopted.
    if (qsizetype at = id ? indexOfId(contacts_, *id) : -1; at >= 0) {
        contact = contacts_.at(at);
        // Must be read before take("phone") overwrites it, as syncToApple gets the number from
        // before the edit. It stays empty for a new contact.
        previousPhone = contact.phone;
    }
    auto take = [&](const char* key, QString& field) {
        QString name = QString::fromLatin1(key);
        // A key that is absent keeps the old text, so a map with just "id" and "phone" changes
        // only the number. A key present with an empty value clears the field.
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
    // A contact that is no VIP gets an empty optional here, not false.
    if (fields.contains(QStringLiteral("isVip")))
        contact.vip = fields.value(QStringLiteral("isVip")).toBool() ? std::optional<bool>(true) : std::nullopt;
    upsert(contact);
    if (saveToAppleContacts_)
        syncToApple(contact, previousPhone);
    return JsonFields::uuidText(contact.id);
}

void PhoneStore::setCallbackDone(const QString& callId, bool done)
{
    std::optional<QUuid> id = JsonFields::parseUuid(callId);
    if (qsizetype at = id ? indexOfId(calls_, *id) : -1; at >= 0)
        setCallbackDone(calls_.at(at), done);
}

void PhoneStore::updateCall(const QString& callId, const QString& memo, bool callbackNeeded)
{
    // The memo is passed on as a present value even when it is empty, so this route does not hand
    // over a missing memo.
    if (std::optional<QUuid> id = JsonFields::parseUuid(callId))
        updateCall(*id, memo, callbackNeeded);
}

void PhoneStore::removeBlocked(const QString& entryId)
{
    std::optional<QUuid> id = JsonFields::parseUuid(entryId);
    if (!id)
        return;
    // Only the id is filled in, which is enough as long as the overload called below matches
    // entries by id alone.
    BlockedNumber entry;
    entry.id = *id;
    removeBlocked(entry);
}

QString PhoneStore::csvForCalls(const QStringList& callIds) const
{
    // The pointers refer to elements of calls_, so the list must not change before the rows are
    // copied.
    QHash<QUuid, const CallRecord*> byId;
    for (const CallRecord& r : calls_)
        byId.insert(r.id, &r);
    // Rows follow the order of callIds, not that of the history: for ids b, x, a with x unknown,
    // the result is b, a. An id given twice yields its row twice.
    QList<CallRecord> rows;
    for (const QString& text : callIds) {
        std::optional<QUuid> id = JsonFields::parseUuid(text);
        if (const CallRecord* r = id ? byId.value(*id) : nullptr)
            rows.append(*r);
    }
    return csv(rows);
}

} // namespace rz
