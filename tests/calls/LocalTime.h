#pragma once

#include "store/records/TimePoint.h"

#include <QDateTime>
#include <QTimeZone>

namespace rz::test {

// A moment given in the tests' local time (Europe/Berlin).
inline TimePoint local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return TimePoint::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

// A moment given in UTC, for the hours that local time names twice or not at all.
inline TimePoint utc(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return TimePoint::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()));
}

} // namespace rz::test
