/*
 * Builds a history row from one JSON value, all or nothing. The keys match those that writeFields
 * in the header writes, so renaming one here alone would stop saved rows from loading.
 */
#include "store/history/CallRecord.h"

#include "store/files/JsonFields.h"

namespace rz {

std::optional<CallRecord> CallRecord::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        CallRecord r;
        r.id = f.uuid(QStringLiteral("id"));
        r.number = f.string(QStringLiteral("number"));
        r.contactName = f.optionalString(QStringLiteral("contactName"));
        r.direction = f.enumeration<CallDirection>(QStringLiteral("direction"));
        r.startedAt = f.time(QStringLiteral("startedAt"));
        r.duration = f.number(QStringLiteral("duration"));
        r.note = f.optionalString(QStringLiteral("note"));
        r.memo = f.optionalString(QStringLiteral("memo"));
        r.callbackNeeded = f.optionalBool(QStringLiteral("callbackNeeded"));
        r.callbackDone = f.optionalBool(QStringLiteral("callbackDone"));
        return r;
    } catch (const RecordReadError&) {
        // A RecordReadError from any field ends here, so a half-filled r is never returned.
        return std::nullopt;
    }
}

} // namespace rz
