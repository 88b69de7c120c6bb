#pragma once

#include <QObject>

namespace rz {

// The kinds of router the wizard offers, in the order of its router list. A kind is known by
// its raw value, the case name ("fritzbox" …).
class RouterKindEnum {
    Q_GADGET
public:
    enum class Value {
        fritzbox,
        speedport,
        otherPBX,
        vodafoneStation,
        o2HomeBox,
        unknown,
    };
    Q_ENUM(Value)
};
using RouterKind = RouterKindEnum::Value;

} // namespace rz
