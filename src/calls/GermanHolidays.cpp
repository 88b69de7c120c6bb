/*
 * Derives a year's holidays from fixed dates and from day offsets to a calculated Easter Sunday,
 * then answers lookups from that list. Both lookups, by day and by count, rebuild it through
 * holidays(), whose order puts fixed dates first and so settles which name leads when two share a
 * day. Nothing is cached.
 */
#include "calls/GermanHolidays.h"

#include <QDate>

#include <algorithm>

namespace rz {

namespace {

struct Movable {
    const char16_t* name;
    int daysAfterEaster;
};

constexpr Movable movable[] = {
    {u"Karfreitag", -2},
    {u"Ostermontag", 1},
    {u"Christi Himmelfahrt", 39},
    {u"Pfingstmontag", 50},
};

} // namespace

GermanHolidays::MonthDay GermanHolidays::easterSunday(int year)
{
    // Floor division keeps the formula meaningful for any integer; real callers pass
    // Gregorian years.
    auto div = [](int x, int y) { return (x - ((x % y + y) % y)) / y; };
    // Stays in 0 … y-1 for negative x too: mod(-1, 19) is 18, where % alone gives -1.
    auto mod = [](int x, int y) { return (x % y + y) % y; };
    int a = mod(year, 19);
    int b = div(year, 100);
    int c = mod(year, 100);
    int d = div(b, 4);
    int e = mod(b, 4);
    int f = div(b + 8, 25);
    int g = div(b - f + 1, 3);
    int h = mod(19 * a + b - d - g + 15, 30);
    int i = div(c, 4);
    int k = mod(c, 4);
    int l = mod(32 + 2 * e + 2 * i - h - k, 7);
    int m = div(a + 11 * h + 22 * l, 451);
    int n = h + l - 7 * m + 114;
    // For 2024: a = 10, h = 4, l = 5, m = 0, so n = 123; 123 / 31 = 3 and 123 % 31 + 1 = 31, which
    // is 31 March.
    return {div(n, 31), mod(n, 31) + 1};
}

QList<GermanHolidays::Holiday> GermanHolidays::holidays(int year)
{
    QList<Holiday> list = {
        {QStringLiteral("Neujahr"), 1, 1},
        {QStringLiteral("Tag der Arbeit"), 5, 1},
        {QStringLiteral("Tag der Deutschen Einheit"), 10, 3},
        {QStringLiteral("1. Weihnachtstag"), 12, 25},
        {QStringLiteral("2. Weihnachtstag"), 12, 26},
    };
    MonthDay easter = easterSunday(year);
    QDate sunday(year, easter.month, easter.day);
    // Year 0 does not exist for QDate, for example; the fixed dates are still returned.
    if (!sunday.isValid())
        return list;
    for (const Movable& row : movable) {
        // addDays carries over month ends: 31 March 2024 plus 39 days is 9 May.
        QDate date = sunday.addDays(row.daysAfterEaster);
        if (date.isValid())
            list.append({QString::fromUtf16(row.name), date.month(), date.day()});
    }
    return list;
}

QString GermanHolidays::name(TimePoint moment)
{
    QDate date = moment.toDateTime().date();
    if (!date.isValid())
        return {};
    for (const Holiday& holiday : holidays(date.year())) {
        if (holiday.month == date.month() && holiday.day == date.day())
            return holiday.name;
    }
    return {};
}

QList<GermanHolidays::Dated> GermanHolidays::upcoming(int count, TimePoint from)
{
    QDate today = from.toDateTime().date();
    if (!today.isValid() || count <= 0)
        return {};
    QList<Dated> found;
    // The second year fills the list late in December; a larger count than both years hold simply
    // yields fewer entries.
    for (int year : {today.year(), today.year() + 1}) {
        for (const Holiday& holiday : holidays(year)) {
            QDate date(year, holiday.month, holiday.day);
            if (date.isValid() && date >= today)
                found.append({holiday.name, TimePoint::fromDateTime(date.startOfDay())});
        }
    }
    // Sorting comes before the cut, because holidays() is not in date order.
    std::stable_sort(found.begin(), found.end(), [](const Dated& a, const Dated& b) { return a.date < b.date; });
    if (found.size() > count)
        found.resize(count);
    return found;
}

} // namespace rz
