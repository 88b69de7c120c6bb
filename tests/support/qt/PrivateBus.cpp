/*
 * Runs dbus-daemon as a child process, takes the bus address from the first line it prints, and
 * ends it in the destructor.
 */
#include "support/qt/PrivateBus.h"

#include <QDeadlineTimer>

namespace rz::test {

PrivateBus::PrivateBus(const QString& configFile)
{
    const QString config = configFile.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + configFile;
    // With --nofork the daemon stays the process that QProcess started, so terminate() reaches it;
    // --print-address=1 writes the address to standard output.
    daemon_.start(QStringLiteral("dbus-daemon"), {config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(5000);
    while (!daemon_.canReadLine() && !deadline.hasExpired())
        daemon_.waitForReadyRead(100);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    // A daemon that ignores the polite request for 3 s is killed, and the last wait collects it.
    if (!daemon_.waitForFinished(3000))
        daemon_.kill();
    daemon_.waitForFinished(1000);
}

QString PrivateBus::quietConfig()
{
    return QStringLiteral(RZ_SOURCE_DIR "/tests/support/private-bus.conf");
}

} // namespace rz::test
