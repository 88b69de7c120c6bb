#pragma once

#include <QObject>

namespace rz {

// Light or dark windows, or whatever the desktop uses; stored by its raw value under
// "designAppearance".
class AppearanceModeEnum {
    Q_GADGET
public:
    enum class Value { system, light, dark };
    Q_ENUM(Value)
};
using AppearanceMode = AppearanceModeEnum::Value;

} // namespace rz
