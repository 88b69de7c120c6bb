#pragma once

#include "sounds/Ringtone.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The ringtones for QML: Ringtone.Value.softBell … (see ButtonDesignForeign).
class RingtoneForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Ringtone)
    QML_UNCREATABLE("Ringtone holds only the tones")
    QML_EXTENDED_NAMESPACE(rz::RingtoneEnum)
};

} // namespace rz
