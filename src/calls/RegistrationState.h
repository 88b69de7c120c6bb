#pragma once

#include "sip/RegistrationStatus.h"

#include <QObject>

namespace rz {

// The SIP client's RegistrationStatus::State for QML: the same cases in the same order, so
// a value converts by its number. The failure text is published beside it.
class RegistrationStateEnum {
    Q_GADGET
public:
    enum class Value { off, registering, registered, failed };
    Q_ENUM(Value)

    static Value of(RegistrationStatus::State state) { return static_cast<Value>(state); }
};

static_assert(int(RegistrationStateEnum::Value::off) == int(RegistrationStatus::State::off)
              && int(RegistrationStateEnum::Value::registering) == int(RegistrationStatus::State::registering)
              && int(RegistrationStateEnum::Value::registered) == int(RegistrationStatus::State::registered)
              && int(RegistrationStateEnum::Value::failed) == int(RegistrationStatus::State::failed));

} // namespace rz
