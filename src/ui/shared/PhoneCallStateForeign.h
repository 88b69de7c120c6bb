#pragma once

#include "store/records/PhoneCallState.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The cases of the current call's kind for QML: PhoneCallState.Kind.connected (see ButtonDesignForeign).
class PhoneCallStateForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PhoneCallState)
    QML_UNCREATABLE("PhoneCallState holds only its cases")
    QML_EXTENDED_NAMESPACE(rz::PhoneCallState)
};

} // namespace rz
