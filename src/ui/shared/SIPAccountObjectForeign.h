#pragma once

#include "store/account/SIPAccountObject.h"

#include <QtQml/qqml.h>

namespace rz {

// The type of the SIP account's fields (Phone.account) made known to QML's tools, so that qmllint
// checks what views read of it; views never create one.
struct SIPAccountObjectForeign {
    Q_GADGET
    QML_FOREIGN(rz::SIPAccountObject)
    QML_ANONYMOUS
};

} // namespace rz
