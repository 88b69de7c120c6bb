#pragma once

#include <QObject>

namespace rz {

// The situation in which the call window shows quick-action buttons. Not stored.
class QuickActionContextEnum {
    Q_GADGET
public:
    enum class Value { ringing, waiting, inCall };
    Q_ENUM(Value)
};
using QuickActionContext = QuickActionContextEnum::Value;

} // namespace rz
