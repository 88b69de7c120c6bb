#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QThread>

#include <atomic>

namespace rz::test {

// The portal's object on the bus; lives on the portal's thread.
class PortalSettingsService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::atomic<uint> scheme = 0;
public slots:
    // The old method, which wraps the value in a second variant.
    QDBusVariant Read(const QString& nameSpace, const QString& key);
};

// The desktop portal's Settings interface (org.freedesktop.portal.Desktop) with the one value
// the program reads, "color-scheme" of "org.freedesktop.appearance" (0 none, 1 dark, 2
// light). On a bus connection and a thread of its own, so it answers while a test blocks.
class FakeDesktopPortal {
public:
    explicit FakeDesktopPortal(uint scheme);
    ~FakeDesktopPortal();

    bool start(const QString& address);
    // Changes the value and says so with SettingChanged.
    void change(uint scheme);

private:
    QThread thread_;
    PortalSettingsService* settings_ = nullptr;
    uint scheme_;
    QDBusConnection bus_;
};

} // namespace rz::test
