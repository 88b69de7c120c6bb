/*
 * Reads and writes one day's opening hours as a JSON object with three keys.
 */
#include "store/settings/DaySchedule.h"

#include "store/files/JsonFields.h"

namespace rz {

std::optional<DaySchedule> DaySchedule::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        // d is returned only after all three reads pass, so the defaults 480 and 1020 never stand
        // in for an unreadable key.
        DaySchedule d;
        d.open = f.boolean(QStringLiteral("open"));
        d.from = f.integer(QStringLiteral("from"));
        d.to = f.integer(QStringLiteral("to"));
        return d;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject DaySchedule::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("open"), open);
    o.insert(QStringLiteral("from"), from);
    o.insert(QStringLiteral("to"), to);
    return o;
}

} // namespace rz
