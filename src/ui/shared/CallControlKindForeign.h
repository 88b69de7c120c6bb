#pragma once

#include "CallControlKind.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The call buttons' kinds for QML: CallControlKind.Value.answer … (see ButtonDesignForeign).
class CallControlKindForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CallControlKind)
    QML_UNCREATABLE("CallControlKind holds only the kinds")
    QML_EXTENDED_NAMESPACE(rz::CallControlKindEnum)
};

} // namespace rz
