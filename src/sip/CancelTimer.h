#pragma once

#include "platform/engine/SerialQueue.h"

#include <memory>

namespace rz {

// Cancels the timer a handle holds, if any, and empties the handle: a later test of the
// handle then tells that nothing is pending.
inline void cancelTimer(std::shared_ptr<Timer>& timer)
{
    if (timer)
        timer->cancel();
    timer.reset();
}

} // namespace rz
