#pragma once

#include <QDateTime>

#include <compare>

namespace rz {

// A point in time as the stored records keep it: seconds since 1 January 2001 00:00:00 UTC,
// with fraction. A double, so that a value read from a file is written back bit for bit.
class TimePoint {
public:
    // Seconds from 1970-01-01 to 2001-01-01 UTC.
    static constexpr double unixOffset = 978307200.0;

    constexpr TimePoint() = default;
    constexpr explicit TimePoint(double secondsSinceReference)
        : seconds_(secondsSinceReference)
    {
    }

    static TimePoint fromUnix(double secondsSince1970) { return TimePoint(secondsSince1970 - unixOffset); }
    static TimePoint fromDateTime(const QDateTime& dateTime);
    static TimePoint systemNow();

    constexpr double sinceReference() const { return seconds_; }
    constexpr double sinceUnixEpoch() const { return seconds_ + unixOffset; }
    QDateTime toDateTime() const;  // in local time; invalid far outside any calendar

    // Midnight (local time) of the calendar day this moment falls on.
    TimePoint startOfLocalDay() const;

    constexpr TimePoint operator+(double seconds) const { return TimePoint(seconds_ + seconds); }
    constexpr TimePoint operator-(double seconds) const { return TimePoint(seconds_ - seconds); }
    constexpr double operator-(TimePoint other) const { return seconds_ - other.seconds_; }
    constexpr auto operator<=>(const TimePoint&) const = default;

private:
    double seconds_ = 0;
};

} // namespace rz
