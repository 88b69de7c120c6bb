#pragma once

#include <QObject>

namespace rz {

// What happens to a blocked caller.
class BlockActionEnum {
    Q_GADGET
public:
    enum class Value { silentReject, hangUp, announcement };
    Q_ENUM(Value)
};
using BlockAction = BlockActionEnum::Value;

} // namespace rz
