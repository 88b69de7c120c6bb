#pragma once

#include "store/account/CallMode.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The cases of how calls are placed for QML: CallMode.Value.sip (see ButtonDesignForeign).
class CallModeForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CallMode)
    QML_UNCREATABLE("CallMode holds only its cases")
    QML_EXTENDED_NAMESPACE(rz::CallModeEnum)
};

} // namespace rz
