#pragma once

#include "media/sound/AnnouncementAction.h"
#include "store/records/RawEnum.h"

#include <QObject>

namespace rz {

// The engine's AnnouncementAction for QML and for the raw strings of the records: the same
// cases in the same order, so a value converts by its number.
class AnnouncementActionEnum {
    Q_GADGET
public:
    enum class Value { record, hangUp, ringThrough };
    Q_ENUM(Value)
};

template <>
struct CaseNamesOf<AnnouncementAction> {
    using type = AnnouncementActionEnum::Value;
};

static_assert(int(AnnouncementActionEnum::Value::record) == int(AnnouncementAction::record)
              && int(AnnouncementActionEnum::Value::hangUp) == int(AnnouncementAction::hangUp)
              && int(AnnouncementActionEnum::Value::ringThrough) == int(AnnouncementAction::ringThrough));

} // namespace rz
