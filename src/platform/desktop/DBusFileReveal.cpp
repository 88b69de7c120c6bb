/*
 * Shows a file in the desktop's file manager over D-Bus when one is running or can be started,
 * else opens its folder with xdg-open. The result tells whether the request was handed over, not
 * whether a window appeared.
 */
#include "platform/desktop/DBusFileReveal.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace rz {

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

DBusFileReveal::DBusFileReveal(QDBusConnection bus) : bus_(std::move(bus)) {}

bool DBusFileReveal::show(const QString& path)
{
    QFileInfo file(path);
    if (bus_.isConnected() && bus_.interface()) {
        bool present = bus_.interface()->isServiceRegistered(service).value();
        // A file manager that is not running owns no name yet, so the names that the bus can start
        // count too.
        if (!present) {
            QDBusReply<QStringList> activatable = bus_.interface()->call(QStringLiteral("ListActivatableNames"));
            present = activatable.isValid() && activatable.value().contains(service);
        }
        if (present) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                               QStringLiteral("ShowItems"));
            // Encoded so that a "#" in a file name becomes "%23" and does not start a fragment.
            // The empty string is the startup id.
            call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
            // Not waited for: a file manager that starts on demand may take its time.
            return bus_.send(call);
        }
    }
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    QProcess process;
    process.setProgram(opener);
    // The folder is passed, since xdg-open would open the file itself in its own program.
    process.setArguments({QUrl::fromLocalFile(file.absolutePath()).toString(QUrl::FullyEncoded)});
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace rz
