#pragma once

#include <QObject>

namespace rz {

// The wizard's eleven steps, in the order the wizard knows them. Steps are only compared;
// none is ever stored.
class SetupStepEnum {
    Q_GADGET
public:
    enum class Value {
        welcome,
        requirements,
        router,
        routerHelp,
        unsupported,
        login,
        createPhone,
        credentials,
        permissions,
        fritzData,
        done,
    };
    Q_ENUM(Value)
};
using SetupStep = SetupStepEnum::Value;

} // namespace rz
