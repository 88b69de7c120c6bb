/*
 * Reads one block list entry from JSON; the first field that raises RecordReadError discards the
 * half-filled entry, so the caller gets nothing instead of defaults.
 */
#include "store/blocking/BlockedNumber.h"

#include "store/files/JsonFields.h"

namespace rz {

std::optional<BlockedNumber> BlockedNumber::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        BlockedNumber b;
        b.id = f.uuid(QStringLiteral("id"));
        b.number = f.string(QStringLiteral("number"));
        b.label = f.string(QStringLiteral("label"));
        b.added = f.time(QStringLiteral("added"));
        return b;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

} // namespace rz
