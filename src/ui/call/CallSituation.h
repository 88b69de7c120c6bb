#pragma once

#include "store/account/CallMode.h"
#include "store/records/PhoneCallState.h"

namespace rz {

// What the call view reads of the phone controller and the store to decide what it shows:
// a plain snapshot, so the rules can be judged without either.
struct CallSituation {
    PhoneCallState::Kind state = PhoneCallState::Kind::idle;
    CallMode mode = CallMode::sip;
    bool remoteRinging = false;
    bool isMuted = false;
    bool isHeld = false;
    bool holdPending = false;
    bool remoteHeld = false;
    bool hasStartedAt = false;
    bool hasWaitingCaller = false;
    bool hasHeldCall = false;
    bool activeAnnouncement = false;
    bool transferring = false;
    // The store's announcement settings play hold music to a held caller.
    bool holdMusic = false;
};

} // namespace rz
