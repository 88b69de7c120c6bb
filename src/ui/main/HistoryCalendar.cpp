#include "ui/main/HistoryCalendar.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace rz {

namespace {

// Milliseconds since 1970 of a moment, or nothing for one outside any calendar (a damaged
// row may hold anything a double can).
std::optional<qint64> unixMilliseconds(TimePoint moment)
{
    const double ms = moment.sinceUnixEpoch() * 1000.0;
    // About ±280,000 years: far beyond any real call, well inside what QDateTime takes.
    constexpr double limit = 8.8e15;
    if (!std::isfinite(ms) || ms > limit || ms < -limit)
        return std::nullopt;
    return qint64(std::floor(ms));
}

} // namespace

HistoryCalendar::HistoryCalendar(std::function<TimePoint()> now, QTimeZone zone)
    : now_(std::move(now))
    , zone_(zone.isValid() ? std::move(zone) : QTimeZone::systemTimeZone())
{
}

QDateTime HistoryCalendar::local(TimePoint moment) const
{
    std::optional<qint64> ms = unixMilliseconds(moment);
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms, zone_) : QDateTime();
}

QDate HistoryCalendar::dayOf(TimePoint moment) const
{
    std::optional<qint64> ms = unixMilliseconds(moment);
    if (!ms)
        return {};
    if (cachedDay_.isValid() && *ms >= cachedFrom_ && *ms < cachedUntil_)
        return cachedDay_;
    const QDate day = QDateTime::fromMSecsSinceEpoch(*ms, zone_).date();
    const QDateTime from = day.startOfDay(zone_);
    const QDateTime until = day.addDays(1).startOfDay(zone_);
    if (day.isValid() && from.isValid() && until.isValid()) {
        cachedDay_ = day;
        cachedFrom_ = from.toMSecsSinceEpoch();
        cachedUntil_ = until.toMSecsSinceEpoch();
    }
    return day;
}

QString HistoryCalendar::dayTitle(const QDate& day, const QDate& today)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    if (!day.isValid())
        return QStringLiteral("Ohne Datum");
    if (!today.isValid())
        return german.toString(day, QStringLiteral("ddd, d. MMMM yyyy"));
    const qint64 daysBack = day.daysTo(today);
    if (daysBack == 0)
        return QStringLiteral("Heute");
    if (daysBack == 1)
        return QStringLiteral("Gestern");
    // Later days too: after the clock was set back, "Montag" reads better than a date.
    if (daysBack <= 6)
        return german.dayName(day.dayOfWeek(), QLocale::LongFormat);
    return german.toString(day, QStringLiteral("ddd, d. MMMM yyyy"));
}

QString HistoryCalendar::timeText(TimePoint moment) const
{
    const QDateTime at = local(moment);
    return at.isValid() ? QLocale().toString(at.time(), QLocale::ShortFormat) : QString();
}

QString HistoryCalendar::dateTimeText(TimePoint moment) const
{
    const QDateTime at = local(moment);
    if (!at.isValid())
        return {};
    // The abbreviated date of the user's locale: the short one with a four-digit year.
    const QLocale locale;
    QString datePattern = locale.dateFormat(QLocale::ShortFormat);
    if (!datePattern.contains(QStringLiteral("yyyy")))
        datePattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(at.date(), datePattern) + QStringLiteral(", ") + locale.toString(at.time(), QLocale::ShortFormat);
}

} // namespace rz
