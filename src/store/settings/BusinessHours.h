#pragma once

#include "store/settings/AnnouncementRule.h"
#include "store/settings/DaySchedule.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace rz {

// The weekly business hours and the rule for calls outside them.
struct BusinessHours {
    bool enabled = false;
    QList<DaySchedule> days = defaultDays();  // exactly seven, Monday first
    bool closedOnHolidays = true;
    AnnouncementRule closedRule{true, std::nullopt, AnnouncementAction::record};

    // Monday to Friday open 08:00 to 17:00; Saturday and Sunday closed with the same times.
    static QList<DaySchedule> defaultDays();

    // Starts from the defaults; present keys replace them ("days" only with exactly seven
    // entries). A present key of another type, a day without one of its keys or a rule that
    // does not read fails the whole value.
    static std::optional<BusinessHours> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const BusinessHours&) const = default;
};

} // namespace rz
