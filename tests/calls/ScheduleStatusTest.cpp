// The schedule's published values follow the settings and the turning minute.
#include "calls/ScheduleStatus.h"
#include "LocalTime.h"
#include "store/StoreFixture.h"
#include "support/qt/ProcessEventsUntil.h"

#include <gtest/gtest.h>

namespace rz {
namespace schedule_status_test {

using test::local;

// Counts each change signal, so a test sees which values were announced.
struct Changes {
    // Counting starts here, so the values the status had before are not counted. The connections
    // have no context object and hold this object's address, so the status must not emit once the
    // counter is gone.
    explicit Changes(ScheduleStatus& status)
    {
        QObject::connect(&status, &ScheduleStatus::summaryChanged, [this] { ++summary; });
        QObject::connect(&status, &ScheduleStatus::openNowChanged, [this] { ++open; });
        QObject::connect(&status, &ScheduleStatus::vacationActiveNowChanged, [this] { ++vacation; });
        QObject::connect(&status, &ScheduleStatus::upcomingHolidaysChanged, [this] { ++holidays; });
    }
    int summary = 0, open = 0, vacation = 0, holidays = 0;
};

// Joins name, shown date and ISO date into one string per holiday, so that one comparison covers
// all three and their order.
QStringList holidayTexts(const ScheduleStatus& status)
{
    QStringList texts;
    for (const QVariant& entry : status.upcomingHolidays()) {
        QVariantMap map = entry.toMap();
        texts.append(map.value("name").toString() + u' ' + map.value("dateText").toString() + u' '
                     + map.value("date").toDateTime().toString(Qt::ISODate));
    }
    return texts;
}

TEST(ScheduleStatus, PublishesTheRulesForTheClocksMomentAndSignalsOnlyChanges)
{
    BusinessHours hours;
    VacationSettings vacation = VacationSettings::makeDefault(local(2025, 12, 27));
    TimePoint clock = local(2025, 12, 29, 10, 0);  // a Monday
    // The three functions read the test's locals by reference. Changing a local is therefore not
    // noticed by itself; the status sees it when it next looks.
    ScheduleStatus status({[&] { return hours; }, [&] { return vacation; }, [&] { return clock; }});
    EXPECT_EQ(status.summary(), QStringLiteral("Mo–Fr 08:00–17:00"));
    EXPECT_TRUE(status.openNow());
    EXPECT_FALSE(status.vacationActiveNow());
    EXPECT_EQ(holidayTexts(status), (QStringList{
                                        "Neujahr 1. Jan. 2026 2026-01-01T00:00:00",
                                        "Karfreitag 3. Apr. 2026 2026-04-03T00:00:00",
                                        "Ostermontag 6. Apr. 2026 2026-04-06T00:00:00",
                                    }));

    Changes changes(status);
    status.refresh();  // nothing moved
    // Times are minutes of the day: 600 / 60 = 10:00, which is exactly the clock's time, so the
    // closing minute itself already counts as closed. Monday now differs from Tuesday to Friday,
    // hence the new summary text.
    hours.days[0].to = 600;  // Monday closes at 10:00: the summary and the open state change
    status.refresh();
    EXPECT_EQ(status.summary(), QStringLiteral("Mo–Fr (unterschiedliche Zeiten)"));
    EXPECT_FALSE(status.openNow());
    vacation.enabled = true;
    status.refresh();
    EXPECT_TRUE(status.vacationActiveNow());
    // Four values over three refreshes: the first changed nothing, the second the summary and the
    // open state, the third the vacation. The clock stood still, so the holidays were not
    // announced again.
    EXPECT_EQ((std::array{changes.summary, changes.open, changes.vacation, changes.holidays}), (std::array{1, 1, 1, 0}));
}

TEST(ScheduleStatus, FollowsTheInjectedClockWhenAMinuteTurns)
{
    BusinessHours hours;
    // 50 ms before closing time at 17:00, so the wait for the turn of the minute stays short in
    // real time.
    TimePoint clock = local(2025, 12, 31, 16, 59, 59) + 0.95;
    ScheduleStatus status({[&] { return hours; }, [] { return VacationSettings(); }, [&] { return clock; }});
    ASSERT_TRUE(status.openNow());
    Changes changes(status);
    // The clock moves on its own between two looks, as a real one would; the status notices
    // at the turn of the minute without being told.
    clock = local(2025, 12, 31, 17, 0, 0) + 0.01;
    // No refresh here: running the event loop is all the test does, so the status has to look
    // again by itself.
    EXPECT_TRUE(test::processEventsUntil([&] { return !status.openNow(); }));
    EXPECT_EQ(changes.open, 1);

    // Into the new year: the holiday list moves on too.
    clock = local(2026, 1, 1, 23, 59, 59) + 0.97;
    // The clock has jumped by more than a day, so the status is told to look again. Neujahr is
    // still first at 23:59:59 on 1 January, as a holiday stays listed through its own day.
    status.refresh();
    ASSERT_EQ(holidayTexts(status).first(), QStringLiteral("Neujahr 1. Jan. 2026 2026-01-01T00:00:00"));
    clock = local(2026, 1, 2, 0, 0, 0);
    // At midnight the day is over and the list begins with the next holiday, again without a
    // refresh.
    EXPECT_TRUE(test::processEventsUntil([&] { return !holidayTexts(status).first().startsWith("Neujahr"); }));
    EXPECT_EQ(holidayTexts(status).first(), QStringLiteral("Karfreitag 3. Apr. 2026 2026-04-03T00:00:00"));
}

class ScheduleOfTheStore : public test::StoreTest {};

TEST_F(ScheduleOfTheStore, FollowsTheStoresScheduleSettingsAndClock)
{
    clock = local(2024, 7, 10, 9, 0);  // a Wednesday
    auto store = makeStore();
    // The unique_ptr takes over the returned object. It is declared after the store and so is
    // destroyed before the store it follows.
    std::unique_ptr<ScheduleStatus> status(ScheduleStatus::following(*store));
    EXPECT_TRUE(status->openNow());
    EXPECT_FALSE(status->vacationActiveNow());

    BusinessHours hours = store->businessHours();
    // Index 2 is Wednesday, the clock's own day, so closing it changes both the summary and the
    // open state. The gap breaks the range "Mo–Fr" into single days.
    hours.days[2].open = false;
    store->setBusinessHours(hours);
    // The test never calls refresh on this status: the store's setter alone must bring it up to
    // date.
    EXPECT_EQ(status->summary(), QStringLiteral("Mo, Di, Do, Fr 08:00–17:00"));
    EXPECT_FALSE(status->openNow());

    VacationSettings vacation = store->vacation();
    vacation.enabled = true;
    vacation.useDates = true;
    store->setVacation(vacation);
    EXPECT_TRUE(status->vacationActiveNow());
    // The list starts from the store's clock in July 2024, so the first entry is the October
    // holiday and not Neujahr.
    EXPECT_EQ(status->upcomingHolidays().first().toMap().value("name"), QStringLiteral("Tag der Deutschen Einheit"));
}

} // namespace schedule_status_test
} // namespace rz
