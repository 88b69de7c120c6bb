#pragma once

#include "app/look/ButtonDesign.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The call buttons' designs for QML: ButtonDesign.tiles … (the enumeration lives in a gadget,
// whose enumerations QML 6.4 reads only through an object type that it extends).
class ButtonDesignForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ButtonDesign)
    QML_UNCREATABLE("ButtonDesign holds only the designs")
    QML_EXTENDED_NAMESPACE(rz::ButtonDesignEnum)
};

} // namespace rz
