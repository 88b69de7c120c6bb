#pragma once

#include <string_view>

// What the user may dial, forward or transfer to. Such a number goes into a SIP URI as it is
// (Request-URI, Refer-To, the Contact of a redirect): only what a telephone keypad dials, and
// the %-escapes a dial string uses for "#", may pass, so that nothing can end the URI, add
// parameters or break the line.
namespace rz::DialString {

// Digits, "*", "#", "+" and "%" followed by two hexadecimal digits; not empty.
bool isValid(std::string_view number);

} // namespace rz::DialString
