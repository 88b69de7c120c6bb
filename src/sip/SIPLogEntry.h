#pragma once

#include <chrono>
#include <string>

namespace rz {

// One SIP message as the SIP log panel shows it. `text` has its credential lines masked
// and LF line ends.
struct SIPLogEntry {
    std::string id; // a random UUID, upper case
    std::chrono::system_clock::time_point date;
    bool outgoing = false;
    std::string summary; // "REGISTER", "200 OK · REGISTER"
    std::string text;

    friend bool operator==(const SIPLogEntry&, const SIPLogEntry&) = default;
};

} // namespace rz
