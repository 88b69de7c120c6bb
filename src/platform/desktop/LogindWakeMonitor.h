#pragma once

#include "platform/desktop/WakeMonitor.h"

#include <QDBusConnection>
#include <QObject>

namespace rz {

// Wake-ups as logind announces them on the system bus: the signal PrepareForSleep(false) of
// org.freedesktop.login1.Manager. Only the owner of org.freedesktop.login1 is heard (any
// program on the system bus may send a signal). Without a system bus it never fires.
class LogindWakeMonitor : public QObject, public WakeMonitor {
    Q_OBJECT
public:
    explicit LogindWakeMonitor(QDBusConnection bus = QDBusConnection::systemBus());
    void start(std::function<void()> onWake) override;

private slots:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection bus_;
    std::function<void()> onWake_;
};

} // namespace rz
