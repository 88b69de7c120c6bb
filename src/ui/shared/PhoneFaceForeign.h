#pragma once

#include "calls/PhoneFace.h"

#include <QtQml/qqml.h>

namespace rz {

// The flat values Phone shows from its objects (Phone.isMuted, Phone.registration …), as QML
// and qmllint know the base of the Phone singleton.
struct PhoneFaceForeign {
    Q_GADGET
    QML_FOREIGN(rz::PhoneFace)
    QML_ANONYMOUS
};

// Phone.audio: an object only the controller makes.
struct PhoneAudioForeign {
    Q_GADGET
    QML_FOREIGN(rz::PhoneAudio)
    QML_ANONYMOUS
};

} // namespace rz
