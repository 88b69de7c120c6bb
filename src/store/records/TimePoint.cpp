#include "store/records/TimePoint.h"

#include <QTimeZone>

#include <cmath>

namespace rz {

TimePoint TimePoint::fromDateTime(const QDateTime& dateTime)
{
    return fromUnix(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

TimePoint TimePoint::systemNow()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

QDateTime TimePoint::toDateTime() const
{
    double ms = std::floor(sinceUnixEpoch() * 1000.0);
    // A stored time far outside any calendar (or not a number) has no local time; converting
    // it to an integer would be undefined.
    if (!(std::fabs(ms) < 9.0e18))
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toLocalTime();
}

TimePoint TimePoint::startOfLocalDay() const
{
    return fromDateTime(toDateTime().date().startOfDay());
}

} // namespace rz
