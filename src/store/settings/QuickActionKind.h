#pragma once

#include <QObject>

namespace rz {

// What a quick-action button does.
class QuickActionKindEnum {
    Q_GADGET
public:
    enum class Value { record, hangUp, ringThrough, forward, reject };
    Q_ENUM(Value)
};
using QuickActionKind = QuickActionKindEnum::Value;

} // namespace rz
