#pragma once

#include "calls/PhoneLine.h"

#include <QtQml/qqml.h>

namespace rz {

// Phone.line as QML and qmllint know it: an object only the controller makes.
struct PhoneLineForeign {
    Q_GADGET
    QML_FOREIGN(rz::PhoneLine)
    QML_ANONYMOUS
};

} // namespace rz
