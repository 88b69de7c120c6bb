#pragma once

#include <QObject>

namespace rz {

// The main window's sections, in sidebar order. Made from a raw string with fromRawValue.
class PhoneSectionEnum {
    Q_GADGET
public:
    enum class Value { overview, favorites, contacts, history, messages, dial, settings };
    Q_ENUM(Value)
};
using PhoneSection = PhoneSectionEnum::Value;

} // namespace rz
