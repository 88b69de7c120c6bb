/*
 * Builds, reads and writes the vacation record. fromJson() lays the keys it finds over
 * makeDefault(), and toJson() writes all five fields under the same keys.
 */
#include "store/settings/VacationSettings.h"

#include "store/files/JsonFields.h"

namespace rz {

VacationSettings VacationSettings::makeDefault(TimePoint now)
{
    VacationSettings v;
    v.from = now.startOfLocalDay();
    // Seven days are added first and the time of day is dropped afterwards: from 15:30 on the 3rd
    // this gives the start of the 10th.
    v.to = (now + 604800.0).startOfLocalDay();
    return v;
}

std::optional<VacationSettings> VacationSettings::fromJson(const QJsonValue& value, TimePoint now)
{
    try {
        JsonFields f(value);
        VacationSettings v = makeDefault(now);
        v.enabled = f.optionalBool(QStringLiteral("enabled")).value_or(false);
        v.useDates = f.optionalBool(QStringLiteral("useDates")).value_or(false);
        if (f.has(QStringLiteral("from")))
            v.from = f.time(QStringLiteral("from"));
        if (f.has(QStringLiteral("to")))
            v.to = f.time(QStringLiteral("to"));
        if (f.has(QStringLiteral("rule")))
            v.rule = f.record<AnnouncementRule>(QStringLiteral("rule"));
        return v;
    } catch (const RecordReadError&) {
        // One key that does not read discards the whole record, including fields already taken
        // over; StoreSettings::load() then falls back to the default.
        return std::nullopt;
    }
}

QJsonObject VacationSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("enabled"), enabled);
    o.insert(QStringLiteral("useDates"), useDates);
    o.insert(QStringLiteral("from"), from.sinceReference());
    o.insert(QStringLiteral("to"), to.sinceReference());
    o.insert(QStringLiteral("rule"), rule.toJson());
    return o;
}

} // namespace rz
