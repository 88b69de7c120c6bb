#pragma once

#include <string>

namespace rz {

// A PulseAudio error code as a short German text for the user.
std::string pulseErrorText(int code);

} // namespace rz
