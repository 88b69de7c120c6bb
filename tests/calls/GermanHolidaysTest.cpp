// The nationwide German holidays: Easter, the year's list, a day's name and the next ones.
#include "calls/GermanHolidays.h"
#include "LocalTime.h"

#include <QDate>

#include <gtest/gtest.h>

namespace rz {
namespace german_holidays_test {

using test::local;
using MonthDay = GermanHolidays::MonthDay;

// Gauss's Easter formula with its two exceptions: a derivation of its own, to check the
// anonymous Gregorian algorithm against over many centuries.
MonthDay gaussEaster(int year)
{
    // Traced for 2025: a = 11, b = 1, c = 2, and the century part gives k = 20, p = 6, q = 5, m =
    // 24, n = 5. Then d = 233 % 30 = 23 and e = 153 % 7 = 6, so the day is 22 + 23 + 6 = 51,
    // counted from 1 March, which is 20 April.
    int a = year % 19, b = year % 4, c = year % 7;
    int k = year / 100;
    int p = (13 + 8 * k) / 25;
    int q = k / 4;
    int m = (15 - p + k - q) % 30;
    int n = (4 + k - q) % 7;
    int d = (19 * a + m) % 30;
    int e = (2 * b + 4 * c + 6 * d + n) % 7;
    // In 1981 d = 29 and e = 6 would give 26 April; the exception moves Easter a week earlier, to
    // the 19th.
    if (d == 29 && e == 6)
        return {4, 19};
    // In 1954 d = 28 and e = 6 would give 25 April. With m = 24 the last term is 275 % 30 = 5,
    // below 19, so the 18th applies.
    if (d == 28 && e == 6 && (11 * m + 11) % 30 < 19)
        return {4, 18};
    int day = 22 + d + e;
    // The count starts in March, so anything above 31 runs on into April. With both exceptions
    // taken out, the result lies between 22 March and 25 April.
    return day <= 31 ? MonthDay{3, day} : MonthDay{4, day - 31};
}

TEST(GermanHolidays, EasterSundayOfKnownYearsAndOfFiveCenturiesAgainstGauss)
{
    EXPECT_EQ(GermanHolidays::easterSunday(2008), (MonthDay{3, 23}));
    EXPECT_EQ(GermanHolidays::easterSunday(2024), (MonthDay{3, 31}));
    EXPECT_EQ(GermanHolidays::easterSunday(2025), (MonthDay{4, 20}));
    EXPECT_EQ(GermanHolidays::easterSunday(2026), (MonthDay{4, 5}));
    EXPECT_EQ(GermanHolidays::easterSunday(1981), (MonthDay{4, 19}));  // Gauss's first exception
    EXPECT_EQ(GermanHolidays::easterSunday(1954), (MonthDay{4, 18}));  // and his second
    // 1583 is the first whole year of the Gregorian calendar, for which both formulas are made.
    for (int year = 1583; year <= 2500; ++year) {
        MonthDay easter = GermanHolidays::easterSunday(year);
        ASSERT_EQ(easter, gaussEaster(year)) << year;
        // The weekday comes from QDate and so checks the date independently of either formula.
        // ASSERT stops at the first bad year instead of reporting hundreds.
        ASSERT_EQ(QDate(year, easter.month, easter.day).dayOfWeek(), Qt::Sunday) << year;
    }
}

TEST(GermanHolidays, AYearsNineHolidaysFixedOnesFirst)
{
    using H = GermanHolidays::Holiday;
    // Comparing whole lists also pins the order. With Easter on 20 April, the moving days are
    // Easter - 2, + 1, + 39 and + 50.
    EXPECT_EQ(GermanHolidays::holidays(2025), (QList<H>{
                                                  {"Neujahr", 1, 1},
                                                  {"Tag der Arbeit", 5, 1},
                                                  {"Tag der Deutschen Einheit", 10, 3},
                                                  {"1. Weihnachtstag", 12, 25},
                                                  {"2. Weihnachtstag", 12, 26},
                                                  {"Karfreitag", 4, 18},
                                                  {"Ostermontag", 4, 21},
                                                  {"Christi Himmelfahrt", 5, 29},
                                                  {"Pfingstmontag", 6, 9},
                                              }));
    // Easter on 23 March 2008 puts Karfreitag into March and Ascension onto 1 May.
    QList<H> of2008 = GermanHolidays::holidays(2008);
    // The five fixed holidays take indexes 0 to 4, so Karfreitag is at 5 and Christi Himmelfahrt
    // at 7.
    EXPECT_EQ(of2008[5], (H{"Karfreitag", 3, 21}));
    EXPECT_EQ(of2008[7], (H{"Christi Himmelfahrt", 5, 1}));
}

TEST(GermanHolidays, TheMovingHolidaysOf2025To2030AndTheFixedOnesEachYear)
{
    // Karfreitag, Ostermontag, Christi Himmelfahrt, Pfingstmontag as the calendars print them.
    const struct {
        int year;
        MonthDay moving[4];
    } years[] = {
        {2025, {{4, 18}, {4, 21}, {5, 29}, {6, 9}}},
        {2026, {{4, 3}, {4, 6}, {5, 14}, {5, 25}}},
        {2027, {{3, 26}, {3, 29}, {5, 6}, {5, 17}}},
        {2028, {{4, 14}, {4, 17}, {5, 25}, {6, 5}}},
        {2029, {{3, 30}, {4, 2}, {5, 10}, {5, 21}}},
        {2030, {{4, 19}, {4, 22}, {5, 30}, {6, 10}}},
    };
    // These names run parallel to the four columns of moving; the loop below uses one index for
    // both.
    const char* const movingNames[] = {"Karfreitag", "Ostermontag", "Christi Himmelfahrt", "Pfingstmontag"};
    const std::pair<const char*, MonthDay> fixed[] = {
        {"Neujahr", {1, 1}},           {"Tag der Arbeit", {5, 1}},   {"Tag der Deutschen Einheit", {10, 3}},
        {"1. Weihnachtstag", {12, 25}}, {"2. Weihnachtstag", {12, 26}},
    };
    for (const auto& y : years) {
        for (int i = 0; i < 4; ++i) {
            const MonthDay day = y.moving[i];
            EXPECT_EQ(GermanHolidays::name(local(y.year, day.month, day.day, 10)), QString::fromUtf8(movingNames[i]))
                << y.year << "-" << day.month << "-" << day.day;
            // The day before is an ordinary day (Ostermontag's is Easter Sunday, no holiday here).
            const QDate before = QDate(y.year, day.month, day.day).addDays(-1);
            // One minute before midnight shows that a holiday's name does not begin early.
            EXPECT_EQ(GermanHolidays::name(local(before.year(), before.month(), before.day(), 23, 59)), QString())
                << y.year << " before " << movingNames[i];
        }
        // The fixed days are asked at 0:00, the first moment that belongs to them.
        for (const auto& [name, day] : fixed)
            EXPECT_EQ(GermanHolidays::name(local(y.year, day.month, day.day, 0, 0)), QString::fromUtf8(name)) << y.year;
        EXPECT_EQ(GermanHolidays::holidays(y.year).size(), 9) << y.year;
    }
}

TEST(GermanHolidays, NameOfTheLocalCalendarDay)
{
    struct Case {
        TimePoint moment;
        const char* name;
    };
    // The rows sit close to the day's edges: 26 December still has its name at 23:59:59 and the
    // 27th has none one second later. 4 April 2026 lies between Karfreitag and Easter Sunday and
    // is an ordinary day.
    const Case cases[] = {
        {local(2008, 5, 1, 12), "Tag der Arbeit"},  // also Easter + 39: the fixed one wins
        {local(2008, 5, 12, 0, 0), "Pfingstmontag"},
        {local(2024, 12, 25, 0, 30), "1. Weihnachtstag"},  // still 24 December in UTC
        {local(2024, 12, 26, 23, 59, 59), "2. Weihnachtstag"},
        {local(2024, 12, 27, 0, 0), ""},
        {local(2026, 4, 3, 9), "Karfreitag"},
        {local(2026, 4, 4, 9), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GermanHolidays::name(c.moment), QString::fromUtf8(c.name)) << c.moment.toDateTime().toString().toStdString();
    // A moment far beyond any calendar date gets an empty name.
    EXPECT_EQ(GermanHolidays::name(TimePoint(1e300)), QString());
}

TEST(GermanHolidays, UpcomingHolidaysFromADayOnwardEarliestFirst)
{
    using D = GermanHolidays::Dated;
    // Both Christmas days are over on 27 December, so the list has to go on into the next year.
    // Each entry carries the local midnight of its day.
    EXPECT_EQ(GermanHolidays::upcoming(3, local(2025, 12, 27, 15)), (QList<D>{
                                                                         {"Neujahr", local(2026, 1, 1)},
                                                                         {"Karfreitag", local(2026, 4, 3)},
                                                                         {"Ostermontag", local(2026, 4, 6)},
                                                                     }));
    // On a holiday, late in the day, that holiday comes first.
    EXPECT_EQ(GermanHolidays::upcoming(2, local(2025, 12, 25, 23, 30)), (QList<D>{
                                                                             {"1. Weihnachtstag", local(2025, 12, 25)},
                                                                             {"2. Weihnachtstag", local(2025, 12, 26)},
                                                                         }));
    // Two holidays on one day keep the table's order.
    EXPECT_EQ(GermanHolidays::upcoming(2, local(2008, 4, 30)), (QList<D>{
                                                                   {"Tag der Arbeit", local(2008, 5, 1)},
                                                                   {"Christi Himmelfahrt", local(2008, 5, 1)},
                                                               }));
    // Asking for more than there is gives a shorter list: nine holidays for each of two years.
    // Neujahr counts although it is already 8:00, because days are compared, not moments.
    EXPECT_EQ(GermanHolidays::upcoming(40, local(2025, 1, 1, 8)).size(), 18);  // this year's and next year's
    EXPECT_TRUE(GermanHolidays::upcoming(0, local(2025, 1, 1)).isEmpty());
}

} // namespace german_holidays_test
} // namespace rz
