#pragma once

#include "platform/desktop/FileReveal.h"

#include <QDBusConnection>

namespace rz {

// On a freedesktop.org desktop: org.freedesktop.FileManager1.ShowItems on the session bus
// with the file's URI, when a file manager owns or can be started for that name; else the
// folder is handed to xdg-open (found on PATH, started detached, without a shell).
class DBusFileReveal : public FileReveal {
public:
    explicit DBusFileReveal(QDBusConnection bus = QDBusConnection::sessionBus());

    bool show(const QString& path) override;

private:
    QDBusConnection bus_;
};

} // namespace rz
