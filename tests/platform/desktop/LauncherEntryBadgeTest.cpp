// The launcher badge as a D-Bus signal, received on a private session bus.
#include "platform/desktop/LauncherEntryBadge.h"

#include "support/qt/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace rz {
namespace {

// Collects every Update signal of the launcher-entry interface.
class UpdateListener : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> received;
public slots:
    void onUpdate(const QDBusMessage& message) { received.append(message); }
};

TEST(LauncherEntryBadge, SendsTheCountAndHidesItAtZero)
{
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection listenerBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("rz-badge-listener"));
    QDBusConnection senderBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("rz-badge-sender"));
    ASSERT_TRUE(listenerBus.isConnected());
    ASSERT_TRUE(senderBus.isConnected());
    UpdateListener listener;
    ASSERT_TRUE(listenerBus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                    QStringLiteral("Update"), &listener, SLOT(onUpdate(QDBusMessage))));
    // The match rule reaches the bus asynchronously; a call on the same connection returns
    // only after the bus has handled it, so no signal sent from here on can miss the listener.
    QDBusMessage ping = listenerBus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetId")));
    ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage);

    LauncherEntryBadge badge(senderBus);
    badge.setCount(3);
    badge.setCount(0);
    QDeadlineTimer deadline(5000);
    while (listener.received.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    ASSERT_EQ(listener.received.size(), 2);
    QDBusMessage shown = listener.received[0];
    EXPECT_EQ(shown.path(), LauncherEntryBadge::objectPath());
    ASSERT_EQ(shown.arguments().size(), 2);
    EXPECT_EQ(shown.arguments()[0].toString(), "application://de.local.ReziziRiza.desktop");
    QVariantMap properties = qdbus_cast<QVariantMap>(shown.arguments()[1]);
    EXPECT_EQ(properties.value("count").toLongLong(), 3);
    EXPECT_EQ(properties.value("count-visible").toBool(), true);
    QVariantMap hidden = qdbus_cast<QVariantMap>(listener.received[1].arguments()[1]);
    EXPECT_EQ(hidden.value("count-visible").toBool(), false);

    QDBusConnection::disconnectFromBus(QStringLiteral("rz-badge-listener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("rz-badge-sender"));
}

TEST(LauncherEntryBadge, WithoutABusNothingHappens)
{
    LauncherEntryBadge badge(QDBusConnection(QStringLiteral("rz-no-such-connection")));
    badge.setCount(5);
    SUCCEED();
}

} // namespace
} // namespace rz

#include "LauncherEntryBadgeTest.moc"
