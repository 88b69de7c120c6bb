/*
 * Checks a number from left to right and refuses it at the first character that does not fit.
 */
#include "sip/DialString.h"

namespace rz::DialString {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

bool isValid(std::string_view number)
{
    if (number.empty())
        return false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+')
            continue;
        // The bound ensures that both digits exist: "%23" passes, "%2" at the end is refused.
        if (c == '%' && i + 2 < number.size() && isHexDigit(number[i + 1]) && isHexDigit(number[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace rz::DialString
