/*
 * Rebuilds a greeting from JSON key by key; a RecordReadError from one read discards the whole
 * record, so callers get a full greeting or nothing.
 */
#include "store/greetings/Greeting.h"

#include "store/files/JsonFields.h"

namespace rz {

std::optional<Greeting> Greeting::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        Greeting g;
        // Replaces the random id the default member initializer just drew.
        g.id = f.uuid(QStringLiteral("id"));
        g.name = f.string(QStringLiteral("name"));
        g.fileName = f.string(QStringLiteral("fileName"));
        g.source = f.enumeration<Source>(QStringLiteral("source"));
        g.created = f.time(QStringLiteral("created"));
        g.text = f.optionalString(QStringLiteral("text"));
        g.duration = f.number(QStringLiteral("duration"));
        return g;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

} // namespace rz
