#pragma once

#include <QString>

namespace rz {

// A duration as history rows, message rows, notes and the CSV export show it: "m:ss" below
// an hour, "h:mm:ss" from an hour on (hours are not wrapped into days); rounded to whole
// seconds, halves away from zero; negative durations show as 0:00.
QString formatDuration(double seconds);

} // namespace rz
