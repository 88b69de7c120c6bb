// The history page's days: which day a call belongs to in Berlin, clock changes included,
// and the day titles seen from a given today.
#include "HistoryFixture.h"

namespace rz::test {
namespace history_calendar_test {

struct DayCase {
    const char* what;
    QDateTime now;  // Berlin
    QDateTime call;  // Berlin
    const char* title;
};

QDateTime b(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Berlin"));
}

TEST_F(HistoryTest, DaysAreCalendarDaysOfTheZoneWithTheirTitles)
{
    const DayCase cases[] = {
        {"yesterday 23:59", b(2025, 3, 5, 10, 0), b(2025, 3, 4, 23, 59), "Gestern"},
        {"today 00:01", b(2025, 3, 5, 10, 0), b(2025, 3, 5, 0, 1), "Heute"},
        {"today's first second", b(2025, 3, 5, 0, 0, 30), b(2025, 3, 5, 0, 0, 0), "Heute"},
        {"six days back", b(2025, 3, 5, 10, 0), b(2025, 2, 27, 8, 0), "Donnerstag"},
        {"seven days back", b(2025, 3, 10, 10, 0), b(2025, 3, 3, 8, 0), "Mo., 3. März 2025"},
        {"a later day, far ahead", b(2025, 3, 5, 10, 0), b(2031, 7, 1, 9, 0), "Dienstag"},
        {"tomorrow", b(2025, 3, 5, 23, 0), b(2025, 3, 6, 0, 30), "Donnerstag"},
        // Spring forward: 30 March 2025 has 23 hours.
        {"23-hour day, late", b(2025, 3, 31, 9, 0), b(2025, 3, 30, 23, 30), "Gestern"},
        {"23-hour day, early", b(2025, 3, 31, 9, 0), b(2025, 3, 30, 0, 30), "Gestern"},
        {"before the 23-hour day", b(2025, 3, 31, 9, 0), b(2025, 3, 29, 23, 59, 59), "Samstag"},
        {"on the 23-hour day itself", b(2025, 3, 30, 3, 5), b(2025, 3, 30, 1, 59), "Heute"},
        // Fall back: 26 October 2025 has 25 hours.
        {"25-hour day, late", b(2025, 10, 27, 0, 10), b(2025, 10, 26, 23, 59, 59), "Gestern"},
        {"25-hour day, early", b(2025, 10, 27, 0, 10), b(2025, 10, 26, 0, 0), "Gestern"},
        {"after the 25-hour day", b(2025, 10, 27, 0, 10), b(2025, 10, 27, 0, 0), "Heute"},
        {"a week back over the clock change", b(2025, 11, 2, 0, 30), b(2025, 10, 26, 23, 30), "So., 26. Oktober 2025"},
        {"1970", b(2025, 3, 5, 10, 0), b(1970, 1, 1, 1, 0), "Do., 1. Januar 1970"},
    };
    for (const DayCase& c : cases) {
        clock = TimePoint::fromDateTime(c.now);
        // The same calendar answers a row of another day next: the day it keeps must not leak.
        const HistoryCalendar days = calendar();
        const TimePoint moment = TimePoint::fromDateTime(c.call);
        EXPECT_EQ(days.dayOf(moment), c.call.date()) << c.what;
        EXPECT_EQ(days.dayTitle(days.dayOf(moment)), QString::fromUtf8(c.title)) << c.what;
        EXPECT_EQ(days.dayOf(moment - 1), c.call.addSecs(-1).date()) << c.what;
        EXPECT_EQ(days.dayOf(moment), c.call.date()) << c.what;
    }
}

// One calendar walks a long list hour by hour across both clock changes: every answer is the
// zone's own, also where it remembers the day before.
TEST_F(HistoryTest, AWalkOverAYearMatchesTheZone)
{
    const HistoryCalendar days = calendar();
    const QTimeZone zone = berlin();
    for (TimePoint t = berlinTime(2025, 1, 1, 0, 0); t < berlinTime(2026, 1, 1, 0, 0); t = t + 1800) {
        const QDate expected = QDateTime::fromSecsSinceEpoch(qint64(t.sinceUnixEpoch()), zone).date();
        ASSERT_EQ(days.dayOf(t), expected) << t.sinceUnixEpoch();
    }
}

TEST_F(HistoryTest, MomentsNoCalendarHoldsHaveATitleAndNoTime)
{
    const HistoryCalendar days = calendar();
    for (double seconds : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const TimePoint moment(seconds);
        EXPECT_FALSE(days.dayOf(moment).isValid()) << seconds;
        EXPECT_EQ(days.dayTitle(days.dayOf(moment)), "Ohne Datum") << seconds;
        EXPECT_EQ(days.timeText(moment), "") << seconds;
    }
    EXPECT_EQ(days.timeText(berlinTime(2025, 3, 5, 14, 5)), "14:05");
}

} // namespace history_calendar_test
} // namespace rz::test
