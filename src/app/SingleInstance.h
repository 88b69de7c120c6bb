#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace rz {

// One running program per user session. The first start owns the name
// "de.local.ReziziRiza" on the session bus and answers its one method, Open(link); a later
// start hands over its telephone link (or, without one, asks for the window) and ends.
// Without a session bus the same happens over a local socket in the user's runtime folder,
// which only the user can open.
//
// A request is a tel:/callto: link of at most 2 kB, or the empty text that only raises the
// window; anything else is refused and changes nothing.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "de.local.ReziziRiza")

public:
    static QString serviceName();  // "de.local.ReziziRiza"
    static QString objectPath();   // "/de/local/ReziziRiza"
    // <runtime folder>/ReziziRiza/instance; the folder is made with mode 0700.
    static QString defaultSocketPath();

    // `bus` may be a connection that is not connected: then only the socket is used.
    SingleInstance(QDBusConnection bus, QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        primary,     // this process is the program; requests arrive as signals
        handedOver,  // a running program took the request
        failed,      // a running program did not answer; `error()` says so in German
    };
    // Becomes the running program, or hands `request` (a link, or empty) to the one that runs.
    Outcome start(const QString& request);
    const QString& error() const { return error_; }
    // Whether the primary listens on the bus (else on the socket).
    bool onBus() const { return onBus_; }

    // The receiving side, shared by both ways in: true when the request was taken.
    bool receive(const QString& request);

public slots:
    // The bus method. An error reply for a refused request.
    Q_SCRIPTABLE void Open(const QString& link, const QDBusMessage& message);

signals:
    void linkOpened(const QString& link);
    void raiseRequested();

private:
    Outcome startOnBus(const QString& request);
    Outcome startOnSocket(const QString& request);
    bool listenOnSocket();
    void readSocketClient();

    QDBusConnection bus_;
    QString socketPath_;
    QString error_;
    bool onBus_ = false;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace rz
