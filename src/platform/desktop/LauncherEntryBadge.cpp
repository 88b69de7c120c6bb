/*
 * Broadcasts a number as a D-Bus signal on behalf of the launcher entry that the application URI
 * names. Each call sends the full state and awaits no reply, so nothing is remembered between
 * calls.
 */
#include "platform/desktop/LauncherEntryBadge.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace rz {

QString LauncherEntryBadge::defaultAppUri()
{
    return QStringLiteral("application://de.local.ReziziRiza.desktop");
}

QString LauncherEntryBadge::objectPath()
{
    return QStringLiteral("/de/local/ReziziRiza/LauncherEntry");
}

LauncherEntryBadge::LauncherEntryBadge(QDBusConnection connection, QString appUri)
    : connection_(std::move(connection))
    , appUri_(std::move(appUri))
{
}

void LauncherEntryBadge::setCount(int count)
{
    if (!connection_.isConnected())
        return;
    QDBusMessage signal
        = QDBusMessage::createSignal(objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    // Sent as a 64-bit integer: 3 gives count 3 and visible, while 0 or -2 gives count 0 and
    // hidden.
    properties.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(count > 0 ? count : 0));
    properties.insert(QStringLiteral("count-visible"), count > 0);
    signal << appUri_ << properties;
    connection_.send(signal);
}

} // namespace rz
