/*
 * Turns one rule into a JSON object and back. A key that does not read raises RecordReadError,
 * which is caught here, so callers get an empty optional and not an exception.
 */
#include "store/settings/AnnouncementRule.h"

#include "store/files/JsonFields.h"

namespace rz {

std::optional<AnnouncementRule> AnnouncementRule::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        AnnouncementRule r;
        r.enabled = f.boolean(QStringLiteral("enabled"));
        r.greetingID = f.optionalUuid(QStringLiteral("greetingID"));
        r.action = f.enumeration<AnnouncementAction>(QStringLiteral("action"));
        return r;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject AnnouncementRule::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("enabled"), enabled);
    // No greeting means no key at all, which reads back as an absent ID.
    if (greetingID)
        o.insert(QStringLiteral("greetingID"), JsonFields::uuidText(*greetingID));
    o.insert(QStringLiteral("action"), rawValue(action));
    return o;
}

} // namespace rz
