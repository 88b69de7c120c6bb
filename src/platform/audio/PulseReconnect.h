#pragma once

#include "platform/audio/PulseConnection.h"

#include <chrono>

namespace rz {

// Connects a PulseConnection when it is needed, but after a failed attempt not again until
// `retryAfterFailure` has passed, so that a missing or hanging server holds up its callers
// once and not again and again. Its owner's mutex guards it.
class PulseReconnect {
public:
    explicit PulseReconnect(std::chrono::milliseconds retryAfterFailure) : retryAfterFailure_(retryAfterFailure) {}

    // True when `connection` is ready, if need be after connecting it now.
    bool ensureConnected(PulseConnection& connection);

private:
    std::chrono::milliseconds retryAfterFailure_;
    std::chrono::steady_clock::time_point lastFailure_{};
    bool failedBefore_ = false;
};

} // namespace rz
