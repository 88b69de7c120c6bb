#pragma once

#include <QObject>

namespace rz {

// The settings pages, one case each, in the catalogue's order; the raw value (the case name)
// is the page's identity, which the settings stack carries.
class SettingsPageEnum {
    Q_GADGET
public:
    enum class Value {
        phone,
        fritzData,
        audio,
        ringtone,
        design,
        announcements,
        quickActions,
        schedule,
        filter,
        contacts,
        notifications,
        permissions,
        troubleshooting,
    };
    Q_ENUM(Value)
};
using SettingsPage = SettingsPageEnum::Value;

} // namespace rz
