// Starts the store and the phone controller as the application does, runs the start-up
// step and a connect, lets the event loop run a moment, and prints what it saw, one
// "key=value" a line: the registration, HD, the UDP sockets the process holds. Run by
// PresentationControllerTest with and without "-TamberShowcase".
#include "calls/PhoneController.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/qt/EnforcedFilePermissions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
#include <memory>

namespace {

// The inodes of the UDP sockets of the machine (IPv4 and IPv6).
QSet<QString> udpInodes()
{
    QSet<QString> inodes;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() > 9)
                inodes.insert(QString::fromLatin1(fields[9]));
        }
    }
    return inodes;
}

// How many of this process's descriptors are UDP sockets.
int udpSocketsHeld()
{
    const QSet<QString> udp = udpInodes();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[128] = {};
        const QByteArray path = fds.filePath(name).toLocal8Bit();
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const QString text = QString::fromLatin1(target, length);
        if (text.startsWith(QStringLiteral("socket:[")) && udp.contains(text.mid(8).chopped(1)))
            ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    rz::test::EnforcedFilePermissions enforced;

    auto store = std::make_unique<rz::PhoneStore>();
    rz::PhoneController phone(rz::PhoneController::standard());
    phone.setStore(store.get());
    phone.autoConnectIfNeeded();
    phone.connect();
    QTimer::singleShot(500, &app, &QCoreApplication::quit);
    app.exec();

    auto say = [](const char* key, const QString& value) {
        std::printf("%s=%s\n", key, value.toUtf8().constData());
        std::fflush(stdout);
    };
    say("presentation", rz::Showcase::isOn() ? QStringLiteral("1") : QStringLiteral("0"));
    say("registration", QString::number(int(phone.registration().state())));
    say("hd", phone.hdEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
    say("udp", QString::number(udpSocketsHeld()));
    say("user", phone.account().username);
    return 0;
}
