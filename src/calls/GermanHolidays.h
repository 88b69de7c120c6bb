#pragma once

#include "store/records/TimePoint.h"

#include <QList>
#include <QString>

namespace rz {

// The nine public holidays observed throughout Germany, for any year, in the system's local
// time: five on fixed dates and four that move with Easter.
class GermanHolidays {
public:
    struct Holiday {
        QString name;
        int month = 1;  // 1 … 12
        int day = 1;    // 1 … 31
        bool operator==(const Holiday&) const = default;
    };
    struct Dated {
        QString name;
        TimePoint date;  // local midnight of the holiday
        bool operator==(const Dated&) const = default;
    };
    struct MonthDay {
        int month = 0;
        int day = 0;
        bool operator==(const MonthDay&) const = default;
    };

    // Easter Sunday of a Gregorian year (the anonymous Gregorian algorithm).
    static MonthDay easterSunday(int year);

    // Neujahr, Tag der Arbeit, Tag der Deutschen Einheit, the two Christmas days, then
    // Karfreitag, Ostermontag, Christi Himmelfahrt and Pfingstmontag.
    static QList<Holiday> holidays(int year);

    // The holiday on the moment's local calendar day; when two fall on one day, the fixed one
    // (1 May 2008 is "Tag der Arbeit", not "Christi Himmelfahrt"). Empty when none.
    static QString name(TimePoint moment);

    // At most `count` holidays on or after the moment's local day, from this year and the
    // next, earliest first; holidays on one day keep the order of holidays().
    static QList<Dated> upcoming(int count, TimePoint from);
};

} // namespace rz
