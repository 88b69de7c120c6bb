#include "platform/desktop/LogindWakeMonitor.h"

namespace rz {

LogindWakeMonitor::LogindWakeMonitor(QDBusConnection bus) : bus_(std::move(bus)) {}

void LogindWakeMonitor::start(std::function<void()> onWake)
{
    if (onWake_ || !bus_.isConnected())
        return;
    onWake_ = std::move(onWake);
    // Naming the service makes QtDBus accept the signal only from its current owner.
    bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                 SLOT(prepareForSleep(bool)));
}

void LogindWakeMonitor::prepareForSleep(bool sleeping)
{
    if (!sleeping && onWake_)
        onWake_();
}

} // namespace rz
