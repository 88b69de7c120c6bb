#pragma once

#include "store/settings/BusinessHours.h"
#include "store/records/TimePoint.h"
#include "store/settings/VacationSettings.h"

#include <QString>

namespace rz {

// The time rules of incoming calls over the stored schedule records, asked for a moment the
// caller passes in and judged in the system's local time. The records stay plain data in the
// store; the rules live with the call control that applies them.
class BusinessRules {
public:
    // Whether the business is open at the moment; does not look at `enabled` (the caller
    // does). A public holiday is closed while `closedOnHolidays` is on. The entry of the
    // moment's own weekday decides for the whole calendar day: the early hours of a Tuesday
    // after a Monday that runs past midnight are judged by Tuesday's entry.
    static bool isOpen(const BusinessHours& hours, TimePoint at);

    // A German line of the open days and hours: "Mo–Fr 08:00–17:00", "Mo, So 08:00–17:00",
    // "Mo–Fr (unterschiedliche Zeiten)", "Immer geschlossen". Looks at neither `enabled` nor
    // `closedOnHolidays`.
    static QString summary(const BusinessHours& hours);

    // Whether the vacation is in force at the moment: never when off, always without dates,
    // else from the start of the earlier date's day to the end of the later one's (both days
    // included; swapped dates give the same period).
    static bool isActive(const VacationSettings& vacation, TimePoint at);
};

} // namespace rz
