// Business hours, their summary and the vacation period, judged in German local time.
#include "calls/BusinessRules.h"
#include "LocalTime.h"

#include <gtest/gtest.h>

namespace rz {
namespace business_rules_test {

using test::local;
using test::utc;

// Checks BusinessRules with tables of moments and expected answers: isOpen() and summary() for a
// week of day entries, isActive() for a vacation period. OpenCase is one row of the opening
// tables, expectOpen() runs them, and withDay() builds a week that differs from the default in one
// day. Times of day are minutes since midnight, so 480 is 08:00 and 1020 is 17:00. Moments come
// from local() for wall-clock time, or from utc() where the wall clock is skipped or repeated.
struct OpenCase {
    const char* what;
    TimePoint moment;
    bool open;
};

// The label of the row goes into the failure message, since the moment alone would be hard to
// recognise.
void expectOpen(const BusinessHours& hours, std::initializer_list<OpenCase> cases)
{
    for (const OpenCase& c : cases)
        EXPECT_EQ(BusinessRules::isOpen(hours, c.moment), c.open) << c.what;
}

// Index 0 is Monday; 11 March 2024 is a Monday.
BusinessHours withDay(int index, DaySchedule day, BusinessHours hours = {})
{
    // The week arrives by value, so the caller's copy stays untouched and calls can be nested to
    // change several days.
    hours.days[index] = day;
    return hours;
}

// The rows pin a half-open span: the opening minute counts as open, the closing minute does not.
// The last second before each edge shows that seconds do not shift it.
TEST(BusinessHours, TheDefaultWeekIsOpenWeekdaysFromEightToFive)
{
    expectOpen(BusinessHours(), {
                                    {"Monday 07:59", local(2024, 3, 11, 7, 59, 59), false},
                                    {"Monday 08:00", local(2024, 3, 11, 8, 0), true},
                                    {"Monday 16:59", local(2024, 3, 11, 16, 59, 59), true},
                                    {"Monday 17:00", local(2024, 3, 11, 17, 0), false},
                                    {"Friday 12:00", local(2024, 3, 15, 12, 0), true},
                                    {"Saturday 12:00", local(2024, 3, 16, 12, 0), false},
                                });
}

// When the start is later than the end, a day's entry covers two pieces of that same day. Monday
// from 1320 to 120 is open before 02:00 and from 22:00 on, both on Monday. Tuesday 01:30 is not
// the tail of Monday's night: Tuesday's own 08:00 to 17:00 decides, so it is closed.
TEST(BusinessHours, EachCalendarDayIsJudgedByItsOwnEntry)
{
    // Monday 22:00 to 02:00, the rest of the week as by default.
    expectOpen(withDay(0, {true, 1320, 120}), {
                                                  {"Monday 23:30", local(2024, 3, 11, 23, 30), true},
                                                  {"Monday 01:30", local(2024, 3, 11, 1, 30), true},
                                                  {"Monday 02:00", local(2024, 3, 11, 2, 0), false},
                                                  {"Monday 12:00", local(2024, 3, 11, 12, 0), false},
                                                  {"Tuesday 01:30 by Tuesday", local(2024, 3, 12, 1, 30), false},
                                                  {"Tuesday 09:00", local(2024, 3, 12, 9, 0), true},
                                              });
    // Opening and closing at the same minute: never open.
    BusinessHours same = withDay(5, {true, 540, 540});
    // 540 to 540 is an empty span, not a full day; the rows lie before, at and after 09:00.
    expectOpen(same, {
                         {"Saturday 09:00", local(2024, 3, 16, 9, 0), false},
                         {"Saturday 03:00", local(2024, 3, 16, 3, 0), false},
                         {"Saturday 20:00", local(2024, 3, 16, 20, 0), false},
                     });
    // Monday and Friday are closed on top of the Saturday entry, leaving Tuesday, Wednesday,
    // Thursday and Saturday. These are no single run, so they are listed one by one, and
    // Saturday's differing times replace the hours with the note.
    EXPECT_EQ(BusinessRules::summary(withDay(0, {false, 480, 1020}, withDay(4, {false, 480, 1020}, same))),
              QStringLiteral("Di, Mi, Do, Sa (unterschiedliche Zeiten)"));
    BusinessHours onlySaturday = same;
    for (int i = 0; i < 5; ++i)
        onlySaturday.days[i].open = false;
    // The summary goes by the open switch and the stored times. It still shows a day whose span is
    // empty and at which isOpen() says no.
    EXPECT_EQ(BusinessRules::summary(onlySaturday), QStringLiteral("Sa 09:00–09:00"));
}

TEST(BusinessHours, SpansPastMidnightAsThePageStoresThem)
{
    // Monday 22:00 to 06:00 (from 1320, to 360) and Sunday 20:00 to 01:00; 15 December 2025
    // is a Monday, 21 December a Sunday.
    BusinessHours hours = withDay(0, {true, 1320, 360}, withDay(6, {true, 1200, 60}));
    // Both spans wrap. Sunday 00:30 is open by Sunday's own piece before 01:00, and Monday 00:30
    // by Monday's own piece before 06:00, not by the night that began on Sunday.
    expectOpen(hours, {
                          {"Monday 23:30", local(2025, 12, 15, 23, 30), true},
                          {"Monday 05:00", local(2025, 12, 15, 5, 0), true},
                          {"Monday 05:59", local(2025, 12, 15, 5, 59, 59), true},
                          {"Monday 06:00", local(2025, 12, 15, 6, 0), false},
                          {"Monday 12:00", local(2025, 12, 15, 12, 0), false},
                          {"Monday 21:59", local(2025, 12, 15, 21, 59, 59), false},
                          {"Monday 22:00", local(2025, 12, 15, 22, 0), true},
                          {"Tuesday 00:30 by Tuesday's own hours", local(2025, 12, 16, 0, 30), false},
                          {"Sunday 00:30", local(2025, 12, 21, 0, 30), true},
                          {"Sunday 01:00", local(2025, 12, 21, 1, 0), false},
                          {"Sunday 19:59", local(2025, 12, 21, 19, 59), false},
                          {"Sunday 23:59", local(2025, 12, 21, 23, 59), true},
                          {"Monday after, 00:30", local(2025, 12, 22, 0, 30), true},
                      });
    // A closed day keeps its times but never opens.
    hours.days[0].open = false;
    // 23:30 was open in the table above with the same times, so only the switch makes the
    // difference.
    expectOpen(hours, {{"Monday 23:30, day off", local(2025, 12, 15, 23, 30), false}});
    // 25 December 2025 is a Thursday and a holiday: the span does not open it while the
    // holidays close.
    BusinessHours thursdayNight = withDay(3, {true, 1320, 360});
    // 23:00 is minute 1380, past the start at 1320, so the hours alone would open it; the holiday
    // comes first.
    expectOpen(thursdayNight, {{"Christmas 23:00", local(2025, 12, 25, 23, 0), false}});
    thursdayNight.closedOnHolidays = false;
    expectOpen(thursdayNight, {{"Christmas 23:00, holidays not closed", local(2025, 12, 25, 23, 0), true}});
}

TEST(BusinessHours, PublicHolidaysCloseOnlyWhileSoSet)
{
    BusinessHours hours;  // 25 December 2024 is a Wednesday
    EXPECT_FALSE(BusinessRules::isOpen(hours, local(2024, 12, 25, 10, 0)));
    hours.closedOnHolidays = false;
    EXPECT_TRUE(BusinessRules::isOpen(hours, local(2024, 12, 25, 10, 0)));
    // With the holiday rule off the normal hours still apply: 18:00 is past the 17:00 close.
    EXPECT_FALSE(BusinessRules::isOpen(hours, local(2024, 12, 25, 18, 0)));
    EXPECT_TRUE(BusinessRules::isOpen(BusinessHours(), local(2024, 12, 27, 10, 0)));  // an ordinary Friday
}

// The moments are given in UTC because local 02:30 is ambiguous in autumn. In spring 00:59 UTC is
// 01:59 and one minute later it is 03:00. In autumn 00:30 and 01:30 UTC are both 02:30. The span
// from minute 60 to 240 must follow the clock reading, so it lasts two hours in spring and four in
// autumn.
TEST(BusinessHours, LocalClockTimeDecidesOnBothDaylightSavingDays)
{
    // Sunday 01:00 to 04:00 on 31 March 2024 (02:00 does not exist) and 27 October 2024
    // (02:00 to 03:00 happens twice).
    BusinessHours hours = withDay(6, {true, 60, 240});
    // 31 March 2024 is Easter Sunday; with the holiday rule off, only the clock decides these
    // rows.
    hours.closedOnHolidays = false;
    expectOpen(hours, {
                          {"spring 00:59 local", utc(2024, 3, 30, 23, 59), false},
                          {"spring 01:59 local", utc(2024, 3, 31, 0, 59), true},
                          {"spring 03:00 local", utc(2024, 3, 31, 1, 0), true},
                          {"spring 03:59 local", utc(2024, 3, 31, 1, 59), true},
                          {"spring 04:00 local", utc(2024, 3, 31, 2, 0), false},
                          {"autumn first 02:30", utc(2024, 10, 27, 0, 30), true},
                          {"autumn second 02:30", utc(2024, 10, 27, 1, 30), true},
                          {"autumn 03:59 local", utc(2024, 10, 27, 2, 59), true},
                          {"autumn 04:00 local", utc(2024, 10, 27, 3, 0), false},
                      });
}

TEST(BusinessHours, SummaryNamesOpenDaysAndTheirCommonHours)
{
    auto open = [](std::initializer_list<int> indices, int from = 480, int to = 1020) {
        BusinessHours hours;
        // The default week has open weekdays, so all days are closed first and only the listed
        // ones open again.
        for (DaySchedule& d : hours.days)
            d.open = false;
        for (int i : indices)
            hours.days[i] = {true, from, to};
        return hours;
    };
    BusinessHours oneDifferent = BusinessHours();
    // Wednesday closes at 13:00 (780) instead of 17:00. One differing day is enough to drop the
    // common hours, while the run Mo–Fr stays.
    oneDifferent.days[2].to = 780;
    struct Case {
        BusinessHours hours;
        const char* summary;
    };
    // Two neighbouring days already form a run (Sa–So), but the week does not wrap around: Sunday
    // and Monday are listed as "Mo, So". Days with gaps between them are listed singly, and a span
    // past midnight is printed as stored, 22:00–02:00.
    const Case cases[] = {
        {BusinessHours(), "Mo–Fr 08:00–17:00"},
        {open({}), "Immer geschlossen"},
        {open({5, 6}, 600, 840), "Sa–So 10:00–14:00"},
        {open({0, 2, 4}), "Mo, Mi, Fr 08:00–17:00"},
        {open({0, 6}), "Mo, So 08:00–17:00"},
        {open({3}, 0, 1439), "Do 00:00–23:59"},
        {open({0, 1}, 1320, 120), "Mo–Di 22:00–02:00"},
        {oneDifferent, "Mo–Fr (unterschiedliche Zeiten)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BusinessRules::summary(c.hours), QString::fromUtf8(c.summary));
}

// The clock times of the two dates must not count. From 10 July 15:30 to 12 July 09:00, the period
// already holds at 00:00 on the 10th and still holds at 23:59:59 on the 12th.
TEST(Vacation, DatesCountAsWholeDaysInEitherOrder)
{
    VacationSettings vacation;
    vacation.enabled = true;
    vacation.useDates = true;
    vacation.from = local(2024, 7, 10, 15, 30);
    vacation.to = local(2024, 7, 12, 9, 0);
    VacationSettings swapped = vacation;
    // The later date now stands in `from`; each moment must get the same answer as with the dates
    // in order.
    std::swap(swapped.from, swapped.to);
    struct Case {
        const char* what;
        TimePoint moment;
        bool active;
    };
    const Case cases[] = {
        {"9 July 23:59:59", local(2024, 7, 9, 23, 59, 59), false},
        {"10 July 00:00", local(2024, 7, 10, 0, 0), true},
        {"11 July noon", local(2024, 7, 11, 12, 0), true},
        {"12 July 23:59:59", local(2024, 7, 12, 23, 59, 59), true},
        {"13 July 00:00", local(2024, 7, 13, 0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BusinessRules::isActive(vacation, c.moment), c.active) << c.what;
        EXPECT_EQ(BusinessRules::isActive(swapped, c.moment), c.active) << "swapped, " << c.what;
    }

    // The day the clocks go back has 25 hours, all of them inside.
    vacation.from = vacation.to = local(2024, 10, 27, 12, 0);
    // 23:59:59 lies almost 25 hours after the day's start. An end reckoned as start plus 24 hours
    // would fall at 23:00 and miss it.
    EXPECT_TRUE(BusinessRules::isActive(vacation, local(2024, 10, 27, 23, 59, 59)));
    EXPECT_FALSE(BusinessRules::isActive(vacation, local(2024, 10, 28, 0, 0)));
    // A stored date outside any calendar makes the period count as not in force.
    vacation.to = TimePoint(1e300);
    // Noon on 27 October lies after `from` and far before the huge `to`, so a plain comparison
    // would call it active. The bad date has to switch the period off instead.
    EXPECT_FALSE(BusinessRules::isActive(vacation, local(2024, 10, 27, 12, 0)));
}

TEST(Vacation, WithoutDatesTheSwitchAloneDecides)
{
    VacationSettings vacation = VacationSettings::makeDefault(local(2024, 7, 10));
    // The moments lie decades before, near and decades after the default's reference date, so a
    // date that still had a say would show.
    for (TimePoint moment : {local(1999, 1, 1), local(2024, 7, 11, 12), local(2090, 6, 1)}) {
        vacation.enabled = false;
        vacation.useDates = true;
        // The switch outranks the dates: when it is off, the answer is no with useDates on or off.
        EXPECT_FALSE(BusinessRules::isActive(vacation, moment));
        vacation.useDates = false;
        EXPECT_FALSE(BusinessRules::isActive(vacation, moment));
        vacation.enabled = true;
        // useDates is still false here, so whatever dates are stored must not limit the period.
        EXPECT_TRUE(BusinessRules::isActive(vacation, moment));
    }
}

} // namespace business_rules_test
} // namespace rz
