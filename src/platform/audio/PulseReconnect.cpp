/*
 * Checks readiness, then the pause since the last failure, before risking a blocking connect.
 */
#include "platform/audio/PulseReconnect.h"

namespace rz {

bool PulseReconnect::ensureConnected(PulseConnection& connection)
{
    if (connection.isReady())
        return true;
    if (failedBefore_ && std::chrono::steady_clock::now() - lastFailure_ < retryAfterFailure_)
        return false;
    if (connection.connect()) {
        failedBefore_ = false;
        return true;
    }
    failedBefore_ = true;
    // Taken after connect(), whose wait would otherwise eat into the pause.
    lastFailure_ = std::chrono::steady_clock::now();
    return false;
}

} // namespace rz
