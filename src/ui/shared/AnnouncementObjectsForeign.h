#pragma once

#include "store/greetings/GreetingLibrary.h"
#include "store/settings/AnnouncementRuleObject.h"
#include "store/settings/AnnouncementSettingsObject.h"

#include <QtQml/qqml.h>

namespace rz {

// The announcement settings and the greeting library as QML reaches them
// (Store.settings.announcements, Store.greetings): known to QML and qmllint by their
// properties, never made in QML.
struct AnnouncementSettingsObjectForeign {
    Q_GADGET
    QML_FOREIGN(rz::AnnouncementSettingsObject)
    QML_NAMED_ELEMENT(AnnouncementSettingsObject)
    QML_UNCREATABLE("The announcement settings belong to the store")
};

struct AnnouncementRuleObjectForeign {
    Q_GADGET
    QML_FOREIGN(rz::AnnouncementRuleObject)
    QML_NAMED_ELEMENT(AnnouncementRuleObject)
    QML_UNCREATABLE("Rules belong to the store's announcement settings")
};

struct GreetingLibraryForeign {
    Q_GADGET
    QML_FOREIGN(rz::GreetingLibrary)
    QML_ANONYMOUS
};

} // namespace rz
