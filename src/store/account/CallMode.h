#pragma once

#include <QObject>

namespace rz {

// How calls are placed: as the router's SIP telephone, handed to a phone, or simulated.
class CallModeEnum {
    Q_GADGET
public:
    enum class Value { sip, iPhone, demo };
    Q_ENUM(Value)
};
using CallMode = CallModeEnum::Value;

} // namespace rz
