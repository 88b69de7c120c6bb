#pragma once

#include "store/settings/AnnouncementRule.h"
#include "store/records/TimePoint.h"

#include <QJsonObject>

#include <optional>

namespace rz {

// One vacation period and the rule for calls during it.
struct VacationSettings {
    bool enabled = false;
    bool useDates = false;  // false: until switched off; true: only between the two dates
    TimePoint from;
    TimePoint to;
    AnnouncementRule rule{true, std::nullopt, AnnouncementAction::record};

    // Off, from the start of today to the start of the day seven days (604800 s) later.
    static VacationSettings makeDefault(TimePoint now);

    // Starts from makeDefault(now); absent "enabled" and "useDates" are off, absent "from",
    // "to" and "rule" keep the defaults; a present key that does not read fails the value.
    static std::optional<VacationSettings> fromJson(const QJsonValue& value, TimePoint now);
    QJsonObject toJson() const;

    bool operator==(const VacationSettings&) const = default;
};

} // namespace rz
