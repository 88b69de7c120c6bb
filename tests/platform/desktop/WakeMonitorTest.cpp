// Wake-ups from logind, on a private bus that stands in for the system bus: the test's own
// dbus-daemon, named by DBUS_SYSTEM_BUS_ADDRESS before the process first reaches the system
// bus, with a fake logind on it.
#include "platform/desktop/LogindWakeMonitor.h"

#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace rz {
namespace {

using test::processEventsUntil;

// org.freedesktop.login1 as far as sleeping goes: it announces PrepareForSleep.
class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    void sleepAndWake()
    {
        emit PrepareForSleep(true);
        emit PrepareForSleep(false);
    }
signals:
    void PrepareForSleep(bool start);
};

void roundTrip(const QDBusConnection& bus)
{
    bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
}

// Lets the signals already sent reach the monitor.
void settle(const QDBusConnection& sender)
{
    roundTrip(sender);
    roundTrip(QDBusConnection::systemBus());
    processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
}

TEST(LogindWakeMonitor, ReportsEachWakeUpOnceAndHearsOnlyLogind)
{
    test::PrivateBus bus(test::PrivateBus::quietConfig());
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());

    QDBusConnection logindBus = QDBusConnection::connectToBus(bus.address(), "rz-fake-logind");
    FakeLogin1 logind;
    ASSERT_TRUE(logindBus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(logindBus.registerService("org.freedesktop.login1"));

    LogindWakeMonitor monitor;
    int wakeUps = 0;
    monitor.start([&] { ++wakeUps; });
    roundTrip(QDBusConnection::systemBus()); // the match rule is in place

    logind.sleepAndWake();
    ASSERT_TRUE(processEventsUntil([&] { return wakeUps > 0; }));
    settle(logindBus);
    EXPECT_EQ(wakeUps, 1);

    // Any program on the system bus may send the signal; only logind's counts.
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), "rz-not-logind");
    QDBusMessage forged
        = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
    forged << false;
    ASSERT_TRUE(other.send(forged));
    settle(other);
    EXPECT_EQ(wakeUps, 1);

    logind.sleepAndWake();
    ASSERT_TRUE(processEventsUntil([&] { return wakeUps > 1; }));
    settle(logindBus);
    EXPECT_EQ(wakeUps, 2);

    QDBusConnection::disconnectFromBus("rz-not-logind");
    QDBusConnection::disconnectFromBus("rz-fake-logind");
}

TEST(LogindWakeMonitor, WithoutASystemBusNeverFires)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/rz-no-system-bus");
    ASSERT_FALSE(QDBusConnection::systemBus().isConnected());
    LogindWakeMonitor monitor;
    int wakeUps = 0;
    monitor.start([&] { ++wakeUps; });
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(wakeUps, 0);
}

} // namespace
} // namespace rz

#include "WakeMonitorTest.moc"
