/*
 * Keeps one copy of the program running and passes a further start's request to it, over D-Bus
 * when the bus is connected and otherwise over a local socket. On the bus, owning the service name
 * decides who is primary; on the socket path it is a lock file, held in lock_. start() reports
 * whether this process is the primary, has handed its request over or has failed. In the primary
 * both ways end in receive(), which turns the request into a signal.
 */
#include "app/SingleInstance.h"

#include "app/TelephoneLink.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace rz {

namespace {

// Limits a single blocking call on the bus, or all attempts on the socket together.
constexpr int answerMilliseconds = 5000;
// A request on the socket is one line; a client that sends more than a link may be is cut
// off.
constexpr qint64 socketLineLimit = TelephoneLink::maximumBytes + 1;

} // namespace

QString SingleInstance::serviceName()
{
    return QStringLiteral("de.local.ReziziRiza");
}

QString SingleInstance::objectPath()
{
    return QStringLiteral("/de/local/ReziziRiza");
}

QString SingleInstance::defaultSocketPath()
{
    // QStandardPaths makes a missing runtime folder itself, private to the user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/ReziziRiza/instance");
}

SingleInstance::SingleInstance(QDBusConnection bus, QString socketPath, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
    , socketPath_(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    // Only the process that got the name gives it back; one that did not has already removed its
    // object in startOnBus().
    if (onBus_) {
        bus_.unregisterService(serviceName());
        bus_.unregisterObject(objectPath());
    }
    if (server_)
        server_->close();
}

SingleInstance::Outcome SingleInstance::start(const QString& request)
{
    if (bus_.isConnected())
        return startOnBus(request);
    return startOnSocket(request);
}

SingleInstance::Outcome SingleInstance::startOnBus(const QString& request)
{
    // The object first, so a call that arrives the moment the name is ours finds it.
    bus_.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots);
    if (bus_.registerService(serviceName())) {
        onBus_ = true;
        return Outcome::primary;
    }
    bus_.unregisterObject(objectPath());
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), serviceName(), QStringLiteral("Open"));
    call << request;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, answerMilliseconds);
    // Only a normal reply counts as handed over. A timeout or an error reply, such as Open() sends
    // for a refused link, gives Outcome::failed.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Outcome::handedOver;
    error_ = QStringLiteral("ReziziRiza läuft bereits, antwortet aber nicht (%1).").arg(reply.errorMessage());
    return Outcome::failed;
}

SingleInstance::Outcome SingleInstance::startOnSocket(const QString& request)
{
    QDir().mkpath(QFileInfo(socketPath_).absolutePath());
    // Set explicitly, so a folder that already existed is limited to its owner too.
    QFile::setPermissions(QFileInfo(socketPath_).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The lock decides who runs: only its holder removes a stale socket and listens, so two
    // starts at the same moment never take the socket from each other.
    auto lock = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
    // With 0 a lock does not go stale by age, however long the program runs. QLockFile still
    // recognises one left by a process that has ended.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        if (listenOnSocket())
            return Outcome::primary;
        error_ = QStringLiteral("ReziziRiza kann seinen Anschluss für weitere Starts nicht öffnen: %1")
                     .arg(server_ ? server_->errorString() : QString());
        // The program still runs; only a second start cannot find it.
        return Outcome::primary;
    }
    // The running program may still be starting and not listen yet.
    QDeadlineTimer deadline(answerMilliseconds);
    // A failed connection is tried again after 50 ms with a new socket. Once connected there is no
    // second attempt, whatever the answer.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(request.toUtf8() + '\n');
            socket.flush();
            QByteArray answer;
            // The answer may arrive in pieces, so it is collected up to the newline; a closed
            // connection or the deadline ends the wait as well.
            while (!answer.contains('\n') && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            if (answer.startsWith("ok"))
                return Outcome::handedOver;
            if (answer.startsWith("nein")) {
                error_ = QStringLiteral("ReziziRiza läuft bereits und hat die Anfrage abgelehnt.");
                return Outcome::failed;
            }
            break;
        }
        QThread::msleep(50);
    }
    error_ = QStringLiteral("ReziziRiza läuft bereits, antwortet aber nicht.");
    return Outcome::failed;
}

bool SingleInstance::listenOnSocket()
{
    // A socket file left by a crash would make listen() fail. The caller holds the lock, so the
    // file belongs to no running instance.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_))
        return false;
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::readSocketClient);
    return true;
}

void SingleInstance::readSocketClient()
{
    // One signal may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // One byte more than the limit, so that bytesAvailable() can exceed it and an overlong
        // line is noticed below.
        socket->setReadBufferSize(socketLineLimit + 1);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // Peeking leaves an unfinished line in the buffer, and the next readyRead looks at it
            // again from its start.
            const qint64 newline = socket->peek(socketLineLimit + 1).indexOf('\n');
            if (newline < 0) {
                if (socket->bytesAvailable() > socketLineLimit)
                    socket->abort();
                return;
            }
            // For "tel:1" and its newline the index is 5: six bytes are read and the last one is
            // cut off.
            const QString request = QString::fromUtf8(socket->read(newline + 1).chopped(1));
            socket->write(receive(request) ? "ok\n" : "nein\n");
            // Closes only after the pending answer has been written.
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::receive(const QString& request)
{
    // A start without a link sends an empty request, which just asks for the window.
    if (request.isEmpty()) {
        emit raiseRequested();
        return true;
    }
    if (!TelephoneLink::isAccepted(request))
        return false;
    emit linkOpened(request);
    return true;
}

void SingleInstance::Open(const QString& link, const QDBusMessage& message)
{
    if (receive(link))
        return;
    // Keeps Qt from sending its automatic empty reply, so the error below is the one answer the
    // caller gets. After a success that automatic reply is what startOnBus() waits for.
    message.setDelayedReply(true);
    bus_.send(message.createErrorReply(QDBusError::InvalidArgs,
                                       QStringLiteral("Nur tel:- und callto:-Links bis 2 kB werden angenommen.")));
}

} // namespace rz
