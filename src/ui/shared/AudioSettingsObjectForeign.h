#pragma once

#include "calls/AudioSettingsObject.h"

#include <QtQml/qqml.h>

namespace rz {

// Phone.audioSettings as QML and qmllint know it: an object only the controller makes.
struct AudioSettingsObjectForeign {
    Q_GADGET
    QML_FOREIGN(rz::AudioSettingsObject)
    QML_ANONYMOUS
};

} // namespace rz
