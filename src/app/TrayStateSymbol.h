#pragma once

#include "sip/RegistrationStatus.h"
#include "store/account/CallMode.h"
#include "store/records/PhoneCallState.h"

#include <QString>

namespace rz {

// The symbol the tray shows for the line: a call being dialled or talked shows the filled
// telephone, a ringing one the incoming arrow; idle, the telephone, or the telephone laid down
// while the SIP line is not registered.
class TrayStateSymbol {
public:
    static QString symbol(PhoneCallState::Kind call, CallMode mode, RegistrationStatus::State registration);
};

} // namespace rz
