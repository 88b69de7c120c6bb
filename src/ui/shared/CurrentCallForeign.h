#pragma once

#include "calls/CurrentCall.h"

#include <QtQml/qqml.h>

namespace rz {

// Phone.call as QML and qmllint know it: an object only the controller makes.
struct CurrentCallForeign {
    Q_GADGET
    QML_FOREIGN(rz::CurrentCall)
    QML_ANONYMOUS
};

// A waiting or held call (Phone.call.waiting) as a value.
struct CallForeign {
    Q_GADGET
    QML_FOREIGN(rz::Call)
    QML_ANONYMOUS
};

} // namespace rz
