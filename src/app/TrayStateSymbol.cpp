/*
 * Maps the line's state to a symbol name; a call under way or ringing decides first, and the
 * registration counts only when idle.
 */
#include "app/TrayStateSymbol.h"

namespace rz {

QString TrayStateSymbol::symbol(PhoneCallState::Kind call, CallMode mode, RegistrationStatus::State registration)
{
    switch (call) {
    case PhoneCallState::Kind::calling:
    case PhoneCallState::Kind::connected: return QStringLiteral("phone.fill");
    case PhoneCallState::Kind::ringing: return QStringLiteral("phone.arrow.down.left");
    case PhoneCallState::Kind::idle: break;
    }
    // Outside SIP mode a missing registration does not matter.
    if (mode != CallMode::sip || registration == RegistrationStatus::State::registered)
        return QStringLiteral("phone");
    return QStringLiteral("phone.down");
}

} // namespace rz
