#pragma once

#include <QProcess>
#include <QString>

namespace rz::test {

// A message bus of the test's own (dbus-daemon), stopped by its process when the object
// goes. With tests/support/private-bus.conf no service is started on demand; without a
// configuration file it is an ordinary session bus.
class PrivateBus {
public:
    explicit PrivateBus(const QString& configFile = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus address; empty when dbus-daemon did not start.
    const QString& address() const { return address_; }

    // The configuration file that starts no services.
    static QString quietConfig();

private:
    QProcess daemon_;
    QString address_;
};

} // namespace rz::test
