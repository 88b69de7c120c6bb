/*
 * Derives the schedule's displayed answers from the business hours, the vacation and a clock, and
 * keeps them current. Construction, a settings signal and the minute timer all lead to refresh(),
 * which reads the sources afresh, compares the results with the stored members and signals the
 * differences. It then arms the one-shot timer for the next minute, so the cycle keeps itself
 * going.
 */
#include "calls/ScheduleStatus.h"

#include "calls/BusinessRules.h"
#include "calls/GermanHolidays.h"
#include "store/PhoneStore.h"

#include <QLocale>
#include <QVariantMap>

#include <cmath>

namespace rz {

ScheduleStatus::ScheduleStatus(Sources sources, QObject* parent)
    : QObject(parent)
    , sources_(std::move(sources))
{
    // Filled in before the refresh() below, which calls now without a check; the two settings
    // sources may stay empty and then count as default records.
    if (!sources_.now)
        sources_.now = [] { return TimePoint::systemNow(); };
    minuteTimer_.setSingleShot(true);
    // A coarse timer may fire a little early, before the minute has turned.
    minuteTimer_.setTimerType(Qt::PreciseTimer);
    connect(&minuteTimer_, &QTimer::timeout, this, &ScheduleStatus::refresh);
    refresh();
}

ScheduleStatus* ScheduleStatus::following(PhoneStore& store, QObject* parent)
{
    PhoneStore* source = &store;
    // The lambdas keep a bare pointer and the minute timer calls them again and again, so the
    // store has to outlive the returned object.
    auto* status = new ScheduleStatus({[source] { return source->businessHours(); },
                                       [source] { return source->vacation(); }, [source] { return source->now(); }},
                                      parent);
    connect(source->settings(), &StoreSettings::businessHoursChanged, status, &ScheduleStatus::refresh);
    connect(source->settings(), &StoreSettings::vacationChanged, status, &ScheduleStatus::refresh);
    return status;
}

void ScheduleStatus::refresh()
{
    TimePoint now = sources_.now();
    BusinessHours hours = sources_.businessHours ? sources_.businessHours() : BusinessHours();
    VacationSettings vacation = sources_.vacation ? sources_.vacation() : VacationSettings();

    QString summary = BusinessRules::summary(hours);
    bool open = BusinessRules::isOpen(hours, now);
    bool vacationActive = BusinessRules::isActive(vacation, now);
    QVariantList holidays;
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const GermanHolidays::Dated& holiday : GermanHolidays::upcoming(holidayCount, now)) {
        QDateTime date = holiday.date.toDateTime();
        holidays.append(QVariantMap{{QStringLiteral("name"), holiday.name},
                                    {QStringLiteral("date"), date},
                                    {QStringLiteral("dateText"), german.toString(date.date(), QStringLiteral("d. MMM yyyy"))}});
    }

    // Each member is stored before its signal, so a slot that reads the property gets the new
    // value.
    if (summary != summary_) {
        summary_ = summary;
        emit summaryChanged();
    }
    if (open != openNow_) {
        openNow_ = open;
        emit openNowChanged();
    }
    if (vacationActive != vacationActiveNow_) {
        vacationActiveNow_ = vacationActive;
        emit vacationActiveNowChanged();
    }
    if (holidays != upcomingHolidays_) {
        upcomingHolidays_ = holidays;
        emit upcomingHolidaysChanged();
    }
    armMinuteTimer();
}

void ScheduleStatus::armMinuteTimer()
{
    // Every answer changes only when a minute turns, in any time zone with whole-minute
    // offsets; the clock may be a test's, so the wait is computed from it each time.
    double seconds = sources_.now().sinceUnixEpoch();
    // At 125.25 s the full minutes make 120, so 5.25 s of the minute are gone and 54.75 s remain,
    // which start() gets as 54750 ms. On an exact minute the wait is the full 60 s.
    double untilNextMinute = 60.0 - (seconds - std::floor(seconds / 60.0) * 60.0);
    if (!std::isfinite(untilNextMinute) || untilNextMinute <= 0 || untilNextMinute > 60)
        untilNextMinute = 60;
    minuteTimer_.start(static_cast<int>(std::ceil(untilNextMinute * 1000.0)));
}

} // namespace rz
