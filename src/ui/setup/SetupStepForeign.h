#pragma once

#include "ui/setup/SetupStep.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The wizard's steps for QML: SetupStep.Value.welcome …
class SetupStepForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SetupStep)
    QML_UNCREATABLE("SetupStep holds only the steps")
    QML_EXTENDED_NAMESPACE(rz::SetupStepEnum)
};

} // namespace rz
