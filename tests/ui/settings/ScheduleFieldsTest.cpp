// The time and date fields of the business-hours page without a window: what they accept
// and refuse, the arrow keys' steps, the dates of the vacation as calendar days, and the
// holiday footer.
#include "ui/settings/ScheduleFields.h"

#include <QTimeZone>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace rz {
namespace schedule_fields_test {

// Checks the conversions between typed text and stored values: times become minutes after
// midnight, dates become calendar days, and each has a function that writes the value back as
// text. Refused input comes back as an empty optional for times, an invalid QDate for dates and an
// invalid QVariant for dayOf(). The static functions are tested with tables; the functions around
// stored moments are called on an object and work in local time.
TEST(ScheduleFields, TimesAreMinutesAfterMidnightOrRefused)
{
    // 08:30 is 8 * 60 + 30 = 510. A colon, a dot or four digits in a row are accepted, and a lone
    // hour means the full hour. With a separator the minutes need two digits, so "12:5" is
    // refused, and so are three digits without one.
    const struct {
        const char* typed;
        int minutes;  // -1: refused
    } rows[] = {
        {"08:30", 510},  {"8:30", 510},   {"08.30", 510},  {"0830", 510},  {"8", 480},     {" 22:00 ", 1320},
        {"00:00", 0},    {"23:59", 1439}, {"06:00", 360},  {"25:00", -1},  {"24:00", -1},  {"12:60", -1},
        {"12:5", -1},    {"123:00", -1},  {"-1:00", -1},   {"", -1},       {"ab:cd", -1},  {"12:30:00", -1},
        {"8 30", -1},    {"+8:30", -1},   {"083", -1},     {"\uFF10\uFF18:00", -1},
    };
    for (const auto& row : rows) {
        // The last row holds full-width digits, which is why the text is read as UTF-8. They are
        // digits in Unicode, yet the field takes ASCII ones.
        const std::optional<int> minutes = ScheduleFields::minutesOf(QString::fromUtf8(row.typed));
        // Valid results lie between 0 and 1439, so -1 can stand for a refusal without hiding a
        // real time.
        EXPECT_EQ(minutes.value_or(-1), row.minutes) << row.typed;
    }
    // What timeText() writes has to be readable by minutesOf(), at both ends of the day too. A
    // refusal would fail here, since an empty optional equals no number.
    for (int m : {0, 59, 60, 510, 1320, 1439})
        EXPECT_EQ(ScheduleFields::minutesOf(ScheduleFields::timeText(m)), m);
    EXPECT_EQ(ScheduleFields::timeText(360), QStringLiteral("06:00"));
    EXPECT_EQ(ScheduleFields::timeText(1439), QStringLiteral("23:59"));
}

TEST(ScheduleFields, ArrowKeysStepTheHourOrTheMinuteRoundTheDay)
{
    // A step wraps at 1440 minutes: 1380 + 60 gives 0, and 30 - 60 = -30 gives 1410. A minute step
    // carries into the hour, so 08:00 goes back to 07:59 (480 to 479).
    const struct {
        int minutes;
        bool hours;
        int delta;
        int result;
    } rows[] = {
        {480, true, 1, 540},   {480, false, 1, 481},   {480, false, -1, 479}, {1380, true, 1, 0},
        {30, true, -1, 1410},  {1439, false, 1, 0},    {0, false, -1, 1439},  {1320, true, -1, 1260},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ScheduleFields::step(row.minutes, row.hours, row.delta), row.result)
            << row.minutes << (row.hours ? " hours " : " minutes ") << row.delta;
}

TEST(ScheduleFields, DatesAreCalendarDaysOrRefused)
{
    // A fixed today supplies the year where none is typed, so "31.12." becomes 31 December 2026
    // whenever the test runs.
    const QDate today(2026, 12, 17);
    const struct {
        const char* typed;
        QDate day;  // invalid: refused
    } rows[] = {
        {"24.12.2026", QDate(2026, 12, 24)},
        {"1.1.2027", QDate(2027, 1, 1)},
        {"06.01.27", QDate(2027, 1, 6)},
        {"31.12.", QDate(2026, 12, 31)},
        {"29.02.2028", QDate(2028, 2, 29)},
        {"31.02.", QDate()},
        {"31.02.2026", QDate()},
        {"29.02.2027", QDate()},
        {"00.01.2026", QDate()},
        {"12.13.2026", QDate()},
        {"32.01.2026", QDate()},
        {"2026-12-24", QDate()},
        {"24.12", QDate()},
        {"", QDate()},
        {"heute", QDate()},
    };
    // Days that do not exist are refused and not moved into the next month: 29 February passes for
    // 2028 and fails for 2027. A date without a year needs its closing dot, so "24.12" is refused
    // while "31.12." is accepted.
    for (const auto& row : rows)
        EXPECT_EQ(ScheduleFields::dateOf(QString::fromUtf8(row.typed), today), row.day) << row.typed;
    EXPECT_EQ(ScheduleFields::dateText(QDate(2027, 1, 6)), QStringLiteral("06.01.2027"));
}

TEST(ScheduleFields, AVacationDayIsTheStartOfItsLocalDay)
{
    const ScheduleFields fields;
    const QVariant day = fields.dayOf(QStringLiteral("24.12.2026"));
    ASSERT_TRUE(day.isValid());
    // startOfDay() is used and not a fixed 00:00, because in some time zones a clock change
    // removes midnight on certain days.
    EXPECT_EQ(day.toDateTime(), QDate(2026, 12, 24).startOfDay());
    // 31 February exists in no year, so this holds whatever the current date is.
    EXPECT_FALSE(fields.dayOf(QStringLiteral("31.02.")).isValid());
    // Only the local calendar day of a stored moment shows, whatever its time.
    const QDateTime late(QDate(2026, 12, 24), QTime(23, 59, 59));
    EXPECT_EQ(fields.formatDay(late), QStringLiteral("24.12.2026"));
    EXPECT_TRUE(fields.isDay(late, 2026, 12, 24));
    EXPECT_FALSE(fields.isDay(late, 2026, 12, 25));
    // monthOf() counts months from 0, so December is 11, while isDay() above takes 12 for the same
    // month. Mixing the two up shifts a date by a month.
    EXPECT_EQ(fields.monthOf(late), 11);
}

TEST(ScheduleFields, TheFooterNamesTheNextHolidaysWithTheirDates)
{
    const QVariantList holidays{
        QVariantMap{{"name", "1. Weihnachtstag"}, {"dateText", "25. Dez. 2026"}},
        QVariantMap{{"name", "2. Weihnachtstag"}, {"dateText", "26. Dez. 2026"}},
        QVariantMap{{"name", "Neujahr"}, {"dateText", "1. Jan. 2027"}},
    };
    // The entries appear in the order given, each with its ready-made dateText in brackets; the
    // footer does not format the dates itself.
    EXPECT_EQ(ScheduleFields::holidayFooter(holidays),
              QStringLiteral("Außerhalb der Zeiten nimmt der Computer Anrufe mit der gewählten Ansage an. Nächste Feiertage: "
                             "1. Weihnachtstag (25. Dez. 2026), 2. Weihnachtstag (26. Dez. 2026), Neujahr (1. Jan. 2027)."));
}

} // namespace schedule_fields_test
} // namespace rz
