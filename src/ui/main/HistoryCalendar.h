#pragma once

#include "store/records/TimePoint.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace rz {

// The calendar the history page groups and labels its rows with: a clock and a time zone,
// both given from outside so that tests can stand on any day in any zone (the clock-change
// days included). Days are calendar days of that zone, so a day of 23 or 25 hours is still
// one day and "six days back" counts dates, not 24-hour spans.
class HistoryCalendar {
public:
    explicit HistoryCalendar(std::function<TimePoint()> now, QTimeZone zone = QTimeZone::systemTimeZone());

    // The calendar day a moment falls on; an invalid date for a moment no calendar holds.
    // Consecutive moments of one day are answered without asking the zone again, so a long
    // list sorted by time costs one zone look-up per day.
    QDate dayOf(TimePoint moment) const;
    QDate today() const { return dayOf(now_()); }
    // "Heute", "Gestern", the weekday up to six days back and for any later day, else the
    // date as "Mo., 3. März 2025".
    QString dayTitle(const QDate& day) const { return dayTitle(day, today()); }
    static QString dayTitle(const QDate& day, const QDate& today);
    // The time of day in the short style of the user's locale ("14:05").
    QString timeText(TimePoint moment) const;
    // The date in the abbreviated style and the time in the short style of the user's locale.
    QString dateTimeText(TimePoint moment) const;
    QDateTime local(TimePoint moment) const;
    const QTimeZone& zone() const { return zone_; }

private:
    std::function<TimePoint()> now_;
    QTimeZone zone_;
    // The day last answered, as the milliseconds since 1970 of its start and of the next day's.
    mutable QDate cachedDay_;
    mutable qint64 cachedFrom_ = 0;
    mutable qint64 cachedUntil_ = 0;
};

} // namespace rz
