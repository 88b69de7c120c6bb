#pragma once

#include "calls/RegistrationState.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The cases of the registration at the router for QML: RegistrationState.Value.registered (see ButtonDesignForeign).
class RegistrationStateForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RegistrationState)
    QML_UNCREATABLE("RegistrationState holds only its cases")
    QML_EXTENDED_NAMESPACE(rz::RegistrationStateEnum)
};

} // namespace rz
