/*
 * Converts a block list entry to and from JSON, with the same four keys both ways.
 */
#include "store/BlockedNumber.h"

#include "store/JsonFields.h"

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
        // Reached only when no field has thrown, so the fresh id an entry starts with is always
        // replaced by the stored one.
        return b;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject BlockedNumber::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), JsonFields::uuidText(id));
    o.insert(QStringLiteral("number"), number);
    o.insert(QStringLiteral("label"), label);
    o.insert(QStringLiteral("added"), added.sinceReference());
    return o;
}

} // namespace rz
