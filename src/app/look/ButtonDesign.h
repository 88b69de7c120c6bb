#pragma once

#include <QObject>

namespace rz {

// The shape family of the call buttons, stored by its raw value under "designButtons".
class ButtonDesignEnum {
    Q_GADGET
public:
    enum class Value { classic, tiles, circles, capsules, outline, minimal, large };
    Q_ENUM(Value)
};
using ButtonDesign = ButtonDesignEnum::Value;

} // namespace rz
