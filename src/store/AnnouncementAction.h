#pragma once

#include <QObject>

namespace rz {

// What follows a greeting: record a message, end the call, or let the caller through.
class AnnouncementActionEnum {
    Q_GADGET
public:
    enum class Value { record, hangUp, ringThrough };
    Q_ENUM(Value)
};
using AnnouncementAction = AnnouncementActionEnum::Value;

} // namespace rz
