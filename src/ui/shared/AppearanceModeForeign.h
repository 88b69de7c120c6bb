#pragma once

#include "app/look/AppearanceMode.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The windows' appearance for QML: AppearanceMode.dark … (see ButtonDesignForeign).
class AppearanceModeForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppearanceMode)
    QML_UNCREATABLE("AppearanceMode holds only the appearances")
    QML_EXTENDED_NAMESPACE(rz::AppearanceModeEnum)
};

} // namespace rz
