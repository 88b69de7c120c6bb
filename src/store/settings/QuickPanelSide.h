#pragma once

#include <QObject>

namespace rz {

// Where the call window puts the quick-action panel.
class QuickPanelSideEnum {
    Q_GADGET
public:
    enum class Value { left, right, bottom };
    Q_ENUM(Value)
};
using QuickPanelSide = QuickPanelSideEnum::Value;

} // namespace rz
