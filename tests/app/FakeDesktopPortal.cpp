/*
 * Answers as the desktop portal's settings service. start() connects to the bus, moves the service
 * object to thread_ and registers it there, so Read runs on that thread; scheme is atomic because
 * change() writes it from the caller's thread. change() works through settings_ and therefore
 * needs a start() that connected.
 */
#include "FakeDesktopPortal.h"

#include <QDBusMessage>

namespace rz::test {

namespace {

const QString portalConnectionName = QStringLiteral("fake-desktop-portal");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

FakeDesktopPortal::FakeDesktopPortal(uint scheme)
    : scheme_(scheme)
    , bus_(QStringLiteral("none"))
{
}

FakeDesktopPortal::~FakeDesktopPortal()
{
    if (settings_) {
        // The object goes on its own thread while the connection still knows it.
        QMetaObject::invokeMethod(
            settings_,
            [this] {
                bus_.unregisterObject(path);
                delete settings_;
            },
            Qt::BlockingQueuedConnection);
    }
    thread_.quit();
    thread_.wait();
    // bus_ lets go of the connection first, because Qt closes it only when its last reference is
    // gone.
    bus_ = QDBusConnection(QStringLiteral("none"));
    QDBusConnection::disconnectFromBus(portalConnectionName);
}

bool FakeDesktopPortal::start(const QString& address)
{
    bus_ = QDBusConnection::connectToBus(address, portalConnectionName);
    if (!bus_.isConnected())
        return false;
    settings_ = new PortalSettingsService;
    settings_->scheme = scheme_;
    settings_->moveToThread(&thread_);
    thread_.start();
    bool started = false;
    QMetaObject::invokeMethod(
        settings_,
        [this, &started] {
            // The object is registered before the name, so whoever sees the name finds the object.
            started = bus_.registerObject(path, settings_, QDBusConnection::ExportAllSlots)
                      && bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        },
        Qt::BlockingQueuedConnection);
    return started;
}

void FakeDesktopPortal::change(uint scheme)
{
    // Stored before the signal is sent, so a Read made in answer to it gets the new value.
    settings_->scheme = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(scheme));
    bus_.send(signal);
}

QDBusVariant PortalSettingsService::Read(const QString& nameSpace, const QString& key)
{
    // For scheme 1 the reply is a variant holding a variant holding the unsigned 1; SettingChanged
    // wraps the value only once.
    if (nameSpace == u"org.freedesktop.appearance" && key == u"color-scheme")
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(scheme))));
    return QDBusVariant(QString());
}

} // namespace rz::test
