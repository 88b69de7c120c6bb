/*
 * Answers the calls of the desktop notification interface and records them in public fields for a
 * test to inspect. Nothing reaches the object until start has connected it and taken the service
 * name. Notify then either answers at once or, while answers are held, parks the call in held_
 * until releaseAnswers replies to it. Notify and CloseNotification share onScreen, which decides
 * whether an id can be reused or closed.
 */
#include "FakeNotificationServer.h"

#include <QDBusConnectionInterface>

namespace rz::test {

namespace {

QString connectionName()
{
    // QtDBus keeps connections by name and hands back the existing one for a name in use, so each
    // server needs a fresh name.
    static int count = 0;
    return QStringLiteral("rz-fake-notification-server-%1").arg(++count);
}

} // namespace

// QDBusConnection has no default constructor; naming a connection that was not opened leaves bus_
// disconnected until start.
FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : capabilities_(std::move(capabilities)), bus_(QStringLiteral("rz-not-connected"))
{
}

FakeNotificationServer::~FakeNotificationServer()
{
    if (!bus_.isConnected())
        return;
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(bus_.name());
}

bool FakeNotificationServer::start(const QString& address)
{
    bus_ = QDBusConnection::connectToBus(address, connectionName());
    // The object is registered before the name, so a client that sees the service appear also
    // finds the object.
    return bus_.isConnected()
           && bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
           && bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout)
{
    // An id is kept only while its notification is on screen: replacing 1 while it is shown
    // answers 1, but after it was closed a new id is taken.
    const uint id = replacesId && onScreen.contains(replacesId) ? replacesId : nextId_++;
    onScreen.insert(id);
    notified.append({appName, replacesId, icon, summary, body, actions, hints, expireTimeout, id});
    if (holding_) {
        // With a delayed reply QtDBus does not send the return value, so the 0 below stays unseen
        // by the caller; the stored message is what the later reply is made from.
        setDelayedReply(true);
        held_.append({message(), id});
        return 0;
    }
    return id;
}

void FakeNotificationServer::releaseAnswers()
{
    holding_ = false;
    for (const auto& [call, id] : std::as_const(held_))
        bus_.send(call.createReply(QVariant::fromValue(id)));
    held_.clear();
}

QStringList FakeNotificationServer::GetCapabilities()
{
    ++capabilityRequests;
    return capabilities_;
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("ReziziRiza tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closeRequests.append(id);
    // An id that is not on screen is still recorded above but emits no signal, so closing twice
    // signals once.
    if (onScreen.remove(id))
        emit NotificationClosed(id, 3);
}

void FakeNotificationServer::click(uint id, const QString& actionKey)
{
    emit ActionInvoked(id, actionKey);
}

} // namespace rz::test
