#pragma once

#include "platform/desktop/DockBadge.h"

#include <QDBusConnection>
#include <QString>

namespace rz {

// The badge as the desktop's launcher reads it: the signal Update of the interface
// com.canonical.Unity.LauncherEntry with the properties "count" and "count-visible".
// Without a session bus nothing is sent.
class LauncherEntryBadge : public DockBadge {
public:
    static QString defaultAppUri();  // "application://de.local.ReziziRiza.desktop"
    static QString objectPath();

    explicit LauncherEntryBadge(QDBusConnection connection = QDBusConnection::sessionBus(),
                                QString appUri = defaultAppUri());
    void setCount(int count) override;

private:
    QDBusConnection connection_;
    QString appUri_;
};

} // namespace rz
