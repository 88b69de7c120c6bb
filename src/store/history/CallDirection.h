#pragma once

#include <QObject>

namespace rz {

// Holder of the enumeration, so that QML can read its cases; C++ uses the alias below.
class CallDirectionEnum {
    Q_GADGET
public:
    enum class Value { incoming, outgoing, missed };
    Q_ENUM(Value)
};
using CallDirection = CallDirectionEnum::Value;

} // namespace rz
