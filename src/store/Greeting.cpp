/*
 * Converts a stored greeting's description to and from JSON; the audio itself is not read or
 * checked here, only its file name is carried.
 */
#include "store/Greeting.h"

#include "store/JsonFields.h"

namespace rz {

std::optional<Greeting> Greeting::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        Greeting g;
        g.id = f.uuid(QStringLiteral("id"));
        g.name = f.string(QStringLiteral("name"));
        g.fileName = f.string(QStringLiteral("fileName"));
        // The source is stored by its raw value, so renaming an enumerator may make stored
        // greetings unreadable.
        g.source = f.enumeration<Source>(QStringLiteral("source"));
        g.created = f.time(QStringLiteral("created"));
        g.text = f.optionalString(QStringLiteral("text"));
        g.duration = f.number(QStringLiteral("duration"));
        return g;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject Greeting::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), JsonFields::uuidText(id));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("fileName"), fileName);
    o.insert(QStringLiteral("source"), rawValue(source));
    o.insert(QStringLiteral("created"), created.sinceReference());
    // Only a greeting with a text writes this key, matching the optional read above.
    if (text)
        o.insert(QStringLiteral("text"), *text);
    o.insert(QStringLiteral("duration"), duration);
    return o;
}

} // namespace rz
