/*
 * Rounds before splitting, so 59.6 gives "1:00" and 3599.7 gives "1:00:00"; negative input gives
 * "0:00".
 */
#include "store/records/FormatDuration.h"

#include <cmath>

namespace rz {

QString formatDuration(double seconds)
{
    double rounded = std::round(seconds);
    // Values that are not finite or don't fit long long become 0, because casting them would be
    // undefined.
    if (!std::isfinite(rounded) || rounded > 9.2e18)
        rounded = 0;
    auto total = static_cast<long long>(std::max(rounded, 0.0));
    if (rounded < 3600)
        return QString::asprintf("%lld:%02lld", total / 60, total % 60);
    return QString::asprintf("%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
}

} // namespace rz
