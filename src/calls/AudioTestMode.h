#pragma once

#include <QObject>

namespace rz {

// Which microphone test runs: none, the level meter, or the microphone played back to the
// speaker. QML reads the cases scoped (AudioTestMode.Value.meter).
class AudioTestModeEnum {
    Q_GADGET
public:
    enum class Value { none, meter, loopback };
    Q_ENUM(Value)
};
using AudioTestMode = AudioTestModeEnum::Value;

} // namespace rz
