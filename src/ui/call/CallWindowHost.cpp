/*
 * Picks the call window's next step from three flags alone, keeping no state.
 */
#include "ui/call/CallWindowHost.h"

namespace rz {

CallWindowHost::Step CallWindowHost::decide(bool active, bool separateWindow, bool windowExists)
{
    if (active && separateWindow)
        return windowExists ? Step::raise : Step::open;
    return windowExists ? Step::close : Step::none;
}

} // namespace rz
