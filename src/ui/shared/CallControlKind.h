#pragma once

#include <QObject>

namespace rz {

// The role of a call button, which chooses its colour and emphasis: `normal` (the accent
// colour), `active` (orange: a control switched on), `answer` and `hangUp` (the theme's
// answer and hang-up colours, drawn prominent). QML: CallControlKind.Value.answer.
class CallControlKindEnum {
    Q_GADGET
public:
    enum class Value { normal, active, answer, hangUp };
    Q_ENUM(Value)
};
using CallControlKind = CallControlKindEnum::Value;

} // namespace rz
