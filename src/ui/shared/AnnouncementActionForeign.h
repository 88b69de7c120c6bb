#pragma once

#include "store/settings/AnnouncementAction.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// What an announcement does after the greeting, for QML: AnnouncementAction.Value.record (see
// ButtonDesignForeign).
class AnnouncementActionForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AnnouncementAction)
    QML_UNCREATABLE("AnnouncementAction holds only its cases")
    QML_EXTENDED_NAMESPACE(rz::AnnouncementActionEnum)
};

} // namespace rz
