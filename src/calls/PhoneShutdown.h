#pragma once

#include <chrono>
#include <functional>

namespace rz {

class PhoneController;

// Ends the line before the program quits, so that neither the far end nor the router is left
// waiting: a call is hung up (its history row is written), a SIP line is unregistered, and
// `done` runs once the line is off or `limit` has passed, whichever comes first — once. With no
// call and no line `done` runs at once (from the event loop).
class PhoneShutdown {
public:
    static void run(PhoneController& phone, std::function<void()> done,
                    std::chrono::milliseconds limit = std::chrono::seconds(2));
};

} // namespace rz
