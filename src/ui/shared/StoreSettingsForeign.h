#pragma once

#include "store/messages/VoiceMailbox.h"
#include "store/settings/StoreSettings.h"

#include <QtQml/qqml.h>

namespace rz {

// The store's settings and voice mailbox as QML reaches them (Store.settings,
// Store.messages): known to QML and qmllint by their properties, never made in QML.
struct StoreSettingsForeign {
    Q_GADGET
    QML_FOREIGN(rz::StoreSettings)
    QML_ANONYMOUS
};

// The quick-action panel's settings with their sections and buttons (Store.settings.quickActions).
struct QuickActionSettingsObjectForeign {
    Q_GADGET
    QML_FOREIGN(rz::QuickActionSettingsObject)
    QML_ANONYMOUS
};

struct VoiceMailboxForeign {
    Q_GADGET
    QML_FOREIGN(rz::VoiceMailbox)
    QML_ANONYMOUS
};

} // namespace rz
