/*
 * Prints a state as one word, a failure with its message in quotes.
 */
#include "sip/RegistrationStatus.h"

namespace rz {

std::ostream& operator<<(std::ostream& out, const RegistrationStatus& status)
{
    switch (status.state()) {
    case RegistrationStatus::State::off:
        return out << "off";
    case RegistrationStatus::State::registering:
        return out << "registering";
    case RegistrationStatus::State::registered:
        return out << "registered";
    case RegistrationStatus::State::failed:
        return out << "failed(\"" << status.message() << "\")";
    }
    // Reached only by a value outside the enumeration; nothing is printed then.
    return out;
}

} // namespace rz
