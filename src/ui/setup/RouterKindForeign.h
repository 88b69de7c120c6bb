#pragma once

#include "ui/setup/RouterKind.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The router kinds for QML: RouterKind.Value.fritzbox …
class RouterKindForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RouterKind)
    QML_UNCREATABLE("RouterKind holds only the kinds")
    QML_EXTENDED_NAMESPACE(rz::RouterKindEnum)
};

} // namespace rz
