// The client's requests on the network: the connection, the request on the wire, the reply
// read through a bounded reader, the digest retry, time and size limits, and the mapping of
// network failures to the user's words.
#include "router/FritzBoxClient.h"

#include "router/FritzBoxClientExchange.h"
#include "router/HTTPDigest.h"

#include <QNetworkProxy>
#include <QSslSocket>

#include <algorithm>

namespace rz {

namespace {

// What the client takes from the connection at a time, and what the socket may hold unread:
// a reply is never read ahead further than this, whatever the router sends.
constexpr qint64 readPiece = 64 * 1024;

bool isUnreachable(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return true;
    default:
        return false;
    }
}

// Qt's own descriptions are English; the user reads German.
QString describe(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QStringLiteral("Die verschlüsselte Verbindung ließ sich nicht aufbauen.");
    default:
        return QStringLiteral("Netzwerkfehler %1.").arg(int(error));
    }
}

QString protocolText()
{
    return QStringLiteral("Die Antwort hält sich nicht an das HTTP-Protokoll.");
}

QByteArray requestTarget(const QUrl& url)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    return target.isEmpty() ? QByteArray("/") : target;
}

bool isSecure(const QUrl& url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

// The request as it goes on the wire. One request per connection: the router closes nothing
// we still need, and the reply ends at its length, its last chunk or the close.
QByteArray requestBytes(const QByteArray& method, const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers,
                        const QByteArray& body)
{
    QByteArray bytes = method + ' ' + requestTarget(url) + " HTTP/1.1\r\n";
    bytes += "Host: " + url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const auto& [name, value] : headers)
        bytes += name + ": " + value + "\r\n";
    if (!body.isEmpty() || method == "POST")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Compressed replies are not asked for: a small one could grow past every limit once inflated.
    bytes += "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
    return bytes + body;
}

} // namespace

void FritzBoxClient::start(const QByteArray& method, const QUrl& url, Headers headers, const QByteArray& body,
                           qsizetype limit, std::function<void(Outcome)> finished)
{
    auto exchange = std::make_unique<Exchange>();
    exchange->id = ++lastExchange_;
    exchange->method = method;
    exchange->url = url;
    exchange->headers = std::move(headers);
    exchange->body = body;
    exchange->limit = limit;
    exchange->finished = std::move(finished);

    Exchange* x = exchange.get();
    x->idle.setSingleShot(true);
    x->idle.setInterval(options_.idleTimeout);
    x->whole.setSingleShot(true);
    x->whole.setInterval(options_.transferTimeout);
    // Given up from the event loop, not inside the timer's own signal: the end of the
    // exchange deletes the timer.
    auto timeOut = [this, id = x->id] {
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (Exchange* late = find(id))
                    complete(late, Outcome::failed(unreachableText()));
            },
            Qt::QueuedConnection);
    };
    connect(&x->idle, &QTimer::timeout, this, timeOut);
    connect(&x->whole, &QTimer::timeout, this, timeOut);
    exchanges_.push_back(std::move(exchange));
    x->whole.start();
    send(*x);
}

FritzBoxClient::Exchange* FritzBoxClient::find(quint64 id) const
{
    auto found = std::find_if(exchanges_.begin(), exchanges_.end(), [id](const auto& e) { return e->id == id; });
    return found == exchanges_.end() ? nullptr : found->get();
}

namespace {

void dropSocket(QPointer<QTcpSocket>& socket, QObject* receiver)
{
    if (!socket)
        return;
    socket->disconnect(receiver);
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
}

} // namespace

void FritzBoxClient::send(Exchange& x)
{
    x.reader.emplace(x.limit);
    const bool secure = isSecure(x.url);
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    x.socket = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(readPiece);
    Exchange* exchange = &x;
    const QByteArray request = requestBytes(x.method, x.url, x.headers, x.body);
    auto write = [exchange, request] {
        exchange->idle.start();
        exchange->socket->write(request);
    };
    connect(socket, &QTcpSocket::bytesWritten, this, [exchange] { exchange->idle.start(); });
    connect(socket, &QTcpSocket::readyRead, this, [this, exchange] { read(exchange); });
    connect(socket, &QTcpSocket::disconnected, this, [this, exchange, socket] { closed(exchange, socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, exchange, socket](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return closed(exchange, socket);
        failed(exchange, int(error));
    });
    x.idle.start();
    const quint16 port = quint16(x.url.port(secure ? 443 : 80));
    if (!secure) {
        connect(socket, &QTcpSocket::connected, this, write);
        socket->connectToHost(x.url.host(), port);
        return;
    }
    auto* tls = static_cast<QSslSocket*>(socket);
    if (!QSslSocket::supportsSsl()) {
        QMetaObject::invokeMethod(
            this, [this, id = x.id] { if (Exchange* late = find(id)) failed(late, int(QAbstractSocket::SslInternalError)); },
            Qt::QueuedConnection);
        return;
    }
    connect(tls, &QSslSocket::encrypted, this, write);
    tls->connectToHostEncrypted(x.url.host(), port);
}

void FritzBoxClient::read(Exchange* x)
{
    x->idle.start();
    char piece[16 * 1024];
    while (x->socket && x->reader->state() == HTTPReplyReader::State::reading && x->socket->bytesAvailable() > 0) {
        const qint64 got = x->socket->read(piece, sizeof piece);
        if (got <= 0)
            break;
        x->reader->feed(QByteArrayView(piece, got));
    }
    if (x->reader->state() != HTTPReplyReader::State::reading)
        replyFinished(x);
}

void FritzBoxClient::closed(Exchange* x, const QTcpSocket* socket)
{
    // What the router sent before it closed is still to be read; reading it may end the
    // exchange or start its retry on a new connection, which this close is no news for.
    const quint64 id = x->id;
    if (x->socket == socket && socket->bytesAvailable() > 0)
        read(x);
    if (find(id) != x || x->socket != socket)
        return;
    x->reader->closed();
    replyFinished(x);
}

void FritzBoxClient::failed(Exchange* x, int socketError)
{
    const auto error = QAbstractSocket::SocketError(socketError);
    if (isUnreachable(error))
        return complete(x, Outcome::failed(unreachableText()));
    complete(x, Outcome::failed(QStringLiteral("Verbindung zur FRITZ!Box fehlgeschlagen: ") + describe(error)));
}

void FritzBoxClient::replyFinished(Exchange* x)
{
    dropSocket(x->socket, this);
    x->idle.stop();
    HTTPReplyReader& reader = *x->reader;
    switch (reader.state()) {
    case HTTPReplyReader::State::reading:
    case HTTPReplyReader::State::cut:
        return complete(x, Outcome::failed(unreachableText()));
    case HTTPReplyReader::State::tooLarge:
        return complete(x, Outcome::failed(QStringLiteral("Die FRITZ!Box hat mehr Daten geschickt als erwartet (über %1 MB).")
                                               .arg(x->limit / (1024 * 1024))));
    case HTTPReplyReader::State::malformed:
        return complete(x, Outcome::failed(QStringLiteral("Verbindung zur FRITZ!Box fehlgeschlagen: ") + protocolText()));
    case HTTPReplyReader::State::complete:
        break;
    }
    Outcome outcome;
    outcome.status = reader.status();
    if (outcome.status == 401) {
        if (x->digestAnswered) {
            // A second refusal for the same request: the credentials are wrong.
            outcome.loginRefused = true;
        } else if (const auto digest = HTTPDigest::fromChallenges(reader.values("WWW-Authenticate"))) {
            // A user name that would break out of the header is never sent.
            if (username_.contains(u'"') || username_.contains(u'\r') || username_.contains(u'\n'))
                return complete(x, Outcome::failed(QStringLiteral("Der FRITZ!Box-Benutzername darf keine Anführungszeichen "
                                                              "und keine Zeilenumbrüche enthalten.")));
            x->digestAnswered = true;
            x->headers.append({"Authorization", digest->authorization(username_, password_, x->method,
                                                                      requestTarget(x->url), 1,
                                                                      HTTPDigest::newClientNonce())});
            return send(*x);
        }
        // Any other challenge (Basic above all) gets no answer: the password stays here.
    }
    outcome.body = reader.takeBody();
    complete(x, std::move(outcome));
}

void FritzBoxClient::complete(Exchange* x, Outcome outcome)
{
    auto found = std::find_if(exchanges_.begin(), exchanges_.end(), [x](const auto& e) { return e.get() == x; });
    if (found == exchanges_.end())
        return;
    // Out of the list before the callback, which may start the next request, end this
    // client or delete it: nothing of `this` is touched after the call.
    std::unique_ptr<Exchange> done = std::move(*found);
    exchanges_.erase(found);
    dropSocket(done->socket, this);
    done->whole.stop();
    auto finished = std::move(done->finished);
    done.reset();
    finished(std::move(outcome));
}

void FritzBoxClient::end()
{
    ended_ = true;
    std::vector<std::unique_ptr<Exchange>> outstanding;
    outstanding.swap(exchanges_);
    for (auto& x : outstanding)
        dropSocket(x->socket, this);
}

} // namespace rz
