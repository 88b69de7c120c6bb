/*
 * Supplies the default week and converts the business hours to and from JSON. Both defaultDays()
 * and fromJson() yield seven days, which lets other code use the index as the weekday; toJson()
 * writes the list as it stands, without checking its length.
 */
#include "store/settings/BusinessHours.h"

#include "store/files/JsonFields.h"

namespace rz {

QList<DaySchedule> BusinessHours::defaultDays()
{
    QList<DaySchedule> days;
    // Indexes 0 to 4 are Monday to Friday. Times are minutes since midnight: 480 = 8 * 60 is
    // 08:00, 1020 = 17 * 60 is 17:00.
    for (int i = 0; i < 7; ++i)
        days.append(DaySchedule{i < 5, 480, 1020});
    return days;
}

std::optional<BusinessHours> BusinessHours::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        BusinessHours h;
        if (auto enabled = f.optionalBool(QStringLiteral("enabled")))
            h.enabled = *enabled;
        if (f.has(QStringLiteral("days"))) {
            QList<DaySchedule> days = f.records<DaySchedule>(QStringLiteral("days"));
            // Six or eight readable days are dropped and the default week stays, while the other
            // keys still count.
            if (days.size() == 7)
                h.days = days;
        }
        if (auto closed = f.optionalBool(QStringLiteral("closedOnHolidays")))
            h.closedOnHolidays = *closed;
        if (f.has(QStringLiteral("closedRule")))
            h.closedRule = f.record<AnnouncementRule>(QStringLiteral("closedRule"));
        return h;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject BusinessHours::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("enabled"), enabled);
    o.insert(QStringLiteral("days"), JsonFields::writeArray(days));
    o.insert(QStringLiteral("closedOnHolidays"), closedOnHolidays);
    o.insert(QStringLiteral("closedRule"), closedRule.toJson());
    return o;
}

} // namespace rz
