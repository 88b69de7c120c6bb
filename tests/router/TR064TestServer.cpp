/*
 * Plays a router's HTTP and SOAP side for a test by reading requests straight off TCP sockets and
 * answering them from scripted handlers. accept() keeps one Connection per socket, readFrom() cuts
 * whole requests out of its buffer, answer() settles the login and picks the reply, and deliver()
 * writes it in the manner the reply asks for. Login settings and handlers are looked up anew for
 * each request, so a test may change them between two requests. Only blast() runs outside the
 * server's own thread, and it shares just the atomics stopping_ and endlessSent_ with the rest.
 */
#include "router/TR064TestServer.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rz::test {

namespace {

const QString envelopeHead = QStringLiteral(
    "<?xml version=\"1.0\"?>\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n<s:Body>\n");
const QString envelopeTail = QStringLiteral("</s:Body>\n</s:Envelope>\n");

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Lowercase hex, because digestValid() feeds this text into further hashes and compares the last
// one byte for byte with the client's response.
QByteArray md5Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The name=value pairs of a Digest Authorization header, quotes removed.
std::map<QByteArray, QByteArray> digestParams(QByteArray header)
{
    std::map<QByteArray, QByteArray> params;
    if (!header.startsWith("Digest "))
        return params;
    // Seven is the length of "Digest " with its space; the scheme name is matched in exactly this
    // case.
    header = header.mid(7);
    qsizetype at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ','))
            ++at;
        const qsizetype eq = header.indexOf('=', at);
        if (eq < 0)
            break;
        // Lowercase names let digestValid() look up "nonce" or "qop" however the client wrote
        // them; a name sent twice keeps its last value.
        const QByteArray name = header.mid(at, eq - at).trimmed().toLower();
        at = eq + 1;
        QByteArray value;
        if (at < header.size() && header[at] == '"') {
            ++at;
            while (at < header.size() && header[at] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (header[at] == '\\' && at + 1 < header.size())
                    ++at;
                value.append(header[at++]);
            }
            ++at;
        } else {
            // An unquoted value runs to the next comma: "nc=00000001, qop=auth" yields 00000001
            // and leaves the position on the comma, which the next round skips.
            const qsizetype end = header.indexOf(',', at);
            value = header.mid(at, end < 0 ? -1 : end - at).trimmed();
            at = end < 0 ? header.size() : end;
        }
        params[name] = value;
    }
    return params;
}

} // namespace

// What the server remembers per socket. It lives on the heap, owned by open_, so the pointers held
// by signal handlers stay good while the map grows or shrinks.
struct TR064TestServer::Connection {
    QTcpSocket* socket = nullptr;
    int number = 0;
    // Bytes received but not yet part of a complete request; may hold the start of the next one.
    QByteArray buffer;
    bool silent = false;  // stalled: whatever comes next is left unread
    std::unique_ptr<QTimer> trickle;
    // The part of a trickled body still to be sent.
    QByteArray pending;
};

QByteArray TR064TestServer::Request::header(const QByteArray& name) const
{
    for (const Header& h : headers) {
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    }
    return {};
}

// Handlers are keyed by this, so the query plays no part in choosing one: "/calllist.lua?days=7"
// finds the handler for "/calllist.lua". Percent escapes stay as sent.
QString TR064TestServer::Request::path() const
{
    const qsizetype q = target.indexOf('?');
    return QString::fromUtf8(q < 0 ? target : target.left(q));
}

QUrlQuery TR064TestServer::Request::query() const
{
    const qsizetype q = target.indexOf('?');
    return QUrlQuery(q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1)));
}

QString TR064TestServer::Request::action() const
{
    const QByteArray soapAction = header("SOAPACTION");
    const qsizetype hash = soapAction.indexOf('#');
    return hash < 0 ? QString() : QString::fromUtf8(soapAction.mid(hash + 1));
}

// Malformed XML ends the loop as well, so an argument not reached before the error reads as empty.
// With namespace processing off, names are compared with their prefix.
QString TR064TestServer::Request::argument(const QString& name) const
{
    QXmlStreamReader reader(body);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // Envelope, Body, the action element, then its arguments.
            if (depth == 4 && reader.qualifiedName() == name)
                return reader.readElementText();
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return {};
}

// Only the values are escaped ("7 & 8" becomes "7 &amp; 8"); action, service type and value names
// go in as given and must already be fit for XML.
TR064TestServer::Reply TR064TestServer::Reply::soap(const QString& action, const QString& serviceType,
                                                    const QList<std::pair<QString, QString>>& values)
{
    QString inner;
    for (const auto& [name, value] : values)
        inner += u'<' + name + u'>' + escaped(value) + QStringLiteral("</") + name + QStringLiteral(">\n");
    Reply reply;
    reply.body = (envelopeHead + QStringLiteral("<u:") + action + QStringLiteral("Response xmlns:u=\"") + serviceType
                  + QStringLiteral("\">\n") + inner + QStringLiteral("</u:") + action + QStringLiteral("Response>\n")
                  + envelopeTail)
                     .toUtf8();
    return reply;
}

// The UPnP code travels inside the fault, apart from the HTTP status, which stays 500 whatever the
// code is.
TR064TestServer::Reply TR064TestServer::Reply::upnpError(const QString& code, const QString& description)
{
    QString detail;
    if (!code.isEmpty())
        detail += QStringLiteral("<errorCode>") + code + QStringLiteral("</errorCode>\n");
    if (!description.isEmpty())
        detail += QStringLiteral("<errorDescription>") + escaped(description) + QStringLiteral("</errorDescription>\n");
    Reply reply;
    reply.status = 500;
    reply.body = (envelopeHead
                  + QStringLiteral("<s:Fault>\n<faultcode>s:Client</faultcode>\n<faultstring>UPnPError</faultstring>\n"
                                   "<detail>\n<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\">\n")
                  + detail + QStringLiteral("</UPnPError>\n</detail>\n</s:Fault>\n") + envelopeTail)
                     .toUtf8();
    return reply;
}

TR064TestServer::Reply TR064TestServer::Reply::withStatus(int status, const QByteArray& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

TR064TestServer::Reply TR064TestServer::Reply::document(const QByteArray& body)
{
    return withStatus(200, body);
}

TR064TestServer::Reply TR064TestServer::Reply::redirect(const QString& location)
{
    Reply reply;
    reply.status = 302;
    reply.headers.append(Header{"Location", location.toUtf8()});
    return reply;
}

TR064TestServer::Reply TR064TestServer::Reply::stalled()
{
    Reply reply;
    reply.delivery = Delivery::stall;
    return reply;
}

TR064TestServer::TR064TestServer(const QHostAddress& address, quint16 port)
    : address_(address)
{
    // ADD_FAILURE marks the test as failed without ending it, since a constructor cannot use the
    // fatal assertions.
    if (!server_.listen(address, port))
        ADD_FAILURE() << "TR-064 test server cannot listen: " << server_.errorString().toStdString();
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

TR064TestServer::~TR064TestServer()
{
    // Must come before the joins: a blaster loops until it sees this flag or loses its client. Its
    // poll lasts 50 ms at most, which bounds the wait.
    stopping_ = true;
    for (std::thread& blaster : blasters_)
        blaster.join();
    for (auto& [socket, connection] : open_) {
        // Dropping the signal connections first keeps abort() from running the disconnected
        // handler, which would erase from open_ while this loop walks it.
        socket->disconnect();
        socket->abort();
    }
}

QString TR064TestServer::url(const QString& path) const
{
    return QStringLiteral("http://%1:%2%3").arg(host()).arg(port()).arg(path);
}

// Replaces any earlier login mode. Nonces already handed out stay known, but an answer made with
// other credentials no longer matches.
void TR064TestServer::requireDigest(const QString& username, const QString& password, bool withQop, LoginScope scope)
{
    login_ = Login::digest;
    username_ = username;
    password_ = password;
    withQop_ = withQop;
    scope_ = scope;
}

void TR064TestServer::offerOnlyBasic()
{
    login_ = Login::basicOnly;
    scope_ = LoginScope::everything;
}

// A second handler for the same path and action replaces the first.
void TR064TestServer::onAction(const QString& path, const QString& action, Handler handler)
{
    actions_[{path, action}] = std::move(handler);
}

void TR064TestServer::onAction(const QString& path, const QString& action, const Reply& reply)
{
    onAction(path, action, [reply](const Request&) { return reply; });
}

void TR064TestServer::onGet(const QString& path, Handler handler)
{
    gets_[path] = std::move(handler);
}

void TR064TestServer::onGet(const QString& path, const Reply& reply)
{
    onGet(path, [reply](const Request&) { return reply; });
}

// Requests without a "#" in SOAPACTION, such as plain GETs, have an empty action and are found by
// asking for an empty string.
QList<TR064TestServer::Request> TR064TestServer::requestsFor(const QString& action) const
{
    QList<Request> found;
    for (const Request& r : requests_) {
        if (r.action() == action)
            found.append(r);
    }
    return found;
}

void TR064TestServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->number = ++connectionCount_;
        Connection* c = connection.get();
        open_[socket] = std::move(connection);
        QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, c] { readFrom(*c); });
        // The signal comes from the socket itself, hence deleteLater() instead of a direct delete.
        // Erasing the entry also destroys a running trickle timer, so no tick can reach a
        // connection that is gone.
        QObject::connect(socket, &QTcpSocket::disconnected, &server_, [this, socket] {
            auto found = open_.find(socket);
            if (found == open_.end())
                return;
            socket->deleteLater();
            open_.erase(found);
        });
        // Data may have come in before readyRead was connected, and no further signal is promised
        // for it.
        readFrom(*c);
    }
}

void TR064TestServer::readFrom(Connection& c)
{
    if (c.silent)
        return;
    c.buffer += c.socket->readAll();
    // One read can bring several requests or only part of one. Each complete request is answered
    // in turn; an incomplete one stays in the buffer and is parsed again from its start when more
    // arrives.
    while (!c.silent) {
        const qsizetype headEnd = c.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = c.buffer.left(headEnd).split('\n');
        Request request;
        request.connection = c.number;
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            Header h{line.left(colon), line.mid(colon + 1).trimmed()};
            if (h.name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = h.value.toLongLong();
            request.headers.append(h);
        }
        // The 4 is the blank line "\r\n\r\n". With the head ending at 100 and a Content-Length of
        // 20, the request takes 124 bytes; without that header the length is 0 and the body empty.
        const qsizetype total = headEnd + 4 + length;
        if (c.buffer.size() < total)
            return;
        request.raw = c.buffer.left(total);
        request.body = c.buffer.mid(headEnd + 4, length);
        c.buffer.remove(0, total);
        // Answering comes before recording because answer() fills in request.authorized, which the
        // recorded copy should carry. A handler therefore does not yet find its own request in
        // requests().
        const Reply reply = answer(request);
        requests_.append(request);
        deliver(c, reply);
    }
}

TR064TestServer::Reply TR064TestServer::answer(Request& request)
{
    const bool soap = request.method == "POST";
    const bool guarded = login_ != Login::none && (soap || scope_ == LoginScope::everything);
    // Worked out even where no login is demanded, so a test can see whether the client sent a
    // valid answer to an unguarded path. With basicOnly it stays false, which turns every request
    // away.
    request.authorized = login_ == Login::digest && digestValid(request);
    if (guarded && !request.authorized)
        return challenge();

    if (soap) {
        const auto found = actions_.find({request.path(), request.action()});
        if (found != actions_.end())
            return found->second(request);
        // This 401 is the UPnP error code inside a status-500 fault, not an HTTP login demand.
        return Reply::upnpError(QStringLiteral("401"), QStringLiteral("Invalid Action"));
    }
    const auto found = gets_.find(request.path());
    if (found != gets_.end())
        return found->second(request);
    return Reply::withStatus(404);
}

TR064TestServer::Reply TR064TestServer::challenge()
{
    ++challenges_;
    Reply reply = Reply::withStatus(401, "<HTML><HEAD><TITLE>401 Unauthorized</TITLE></HEAD></HTML>");
    if (login_ == Login::basicOnly) {
        reply.headers.append(Header{"WWW-Authenticate", "Basic realm=\"HTTPS Access\""});
        return reply;
    }
    if (alsoBasic_)
        reply.headers.append(Header{"WWW-Authenticate", "Basic realm=\"F!Box SOAP-Auth\""});
    // Each challenge issues a new nonce and keeps it in nonces_. None is removed, so a client may
    // go on using an earlier one.
    QByteArray nonce = QByteArray::number(QRandomGenerator::global()->generate64(), 16).toUpper();
    nonces_.insert(nonce);
    QByteArray value = "Digest realm=\"F!Box SOAP-Auth\", nonce=\"" + nonce + "\", algorithm=MD5";
    if (withQop_)
        value += ", qop=\"auth\"";
    reply.headers.append(Header{"WWW-Authenticate", value});
    return reply;
}

// Recomputes the response from the stored password and the client's own parameters. The realm must
// equal the one challenge() sends, and uri must equal the target with its query.
bool TR064TestServer::digestValid(const Request& request) const
{
    // Not const, since operator[] adds an empty value for a missing parameter, which then fails
    // the comparisons below.
    auto params = digestParams(request.header("Authorization"));
    if (params.empty() || params["username"] != username_.toUtf8() || params["realm"] != "F!Box SOAP-Auth"
        || !nonces_.contains(params["nonce"]) || params["uri"] != request.target)
        return false;
    const QByteArray ha1 = md5Hex(username_.toUtf8() + ':' + params["realm"] + ':' + password_.toUtf8());
    const QByteArray ha2 = md5Hex(request.method + ':' + params["uri"]);
    QByteArray expected;
    // The client has to use the form that was offered: with qop the counter and cnonce enter the
    // hash, and without it a client that sends qop is refused.
    if (withQop_) {
        if (params["qop"] != "auth" || params["nc"].size() != 8 || params["cnonce"].isEmpty())
            return false;
        expected = md5Hex(ha1 + ':' + params["nonce"] + ':' + params["nc"] + ':' + params["cnonce"] + ":auth:" + ha2);
    } else {
        if (params.contains("qop"))
            return false;
        expected = md5Hex(ha1 + ':' + params["nonce"] + ':' + ha2);
    }
    return params["response"] == expected;
}

// Modes that leave the reply unfinished or end the connection set c.silent, so readFrom() takes no
// further request from it. Whole and chunked replies leave it open for the next one.
void TR064TestServer::deliver(Connection& c, const Reply& reply)
{
    using Delivery = Reply::Delivery;
    if (reply.delivery == Delivery::stall) {
        c.silent = true;
        return;
    }
    if (reply.delivery == Delivery::close) {
        c.silent = true;
        c.socket->disconnectFromHost();
        return;
    }
    if (reply.delivery == Delivery::endlessChunked) {
        c.silent = true;
        c.socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status)
                        + "\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
        // The head has to reach the socket before the thread writes to the same connection
        // directly, or chunks could overtake it.
        c.socket->flush();
        // The duplicate descriptor belongs to the thread, which closes it itself, so it stays
        // usable when the QTcpSocket closes its own.
        blasters_.emplace_back([this, descriptor = ::dup(int(c.socket->socketDescriptor()))] { blast(descriptor); });
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    bool typed = false;
    for (const Header& h : reply.headers) {
        head += h.name + ": " + h.value + "\r\n";
        typed = typed || h.name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!typed && !reply.body.isEmpty())
        head += "Content-Type: text/xml; charset=\"utf-8\"\r\n";
    if (reply.delivery == Delivery::chunked) {
        QByteArray chunks;
        // A body of 150000 bytes goes out as chunks of 65536, 65536 and 18928 bytes, with the
        // sizes written in hex as 10000, 10000 and 49f0. An empty body gives only the closing
        // chunk.
        for (qsizetype at = 0; at < reply.body.size(); at += 64 * 1024) {
            const QByteArray piece = reply.body.mid(at, 64 * 1024);
            chunks += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        c.socket->write(head + "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n");
        return;
    }
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    if (reply.delivery == Delivery::whole) {
        c.socket->write(head + reply.body);
        return;
    }
    if (reply.delivery == Delivery::stallAfterHeaders) {
        c.silent = true;
        // The head has already promised the full length, so after 50 of 101 bytes the client keeps
        // waiting for the rest.
        c.socket->write(head + reply.body.left(reply.body.size() / 2));
        return;
    }
    // Trickle: the rest of this connection belongs to the slow reply.
    c.silent = true;
    c.socket->write(head);
    // Copied because the reply is gone by the time the timer first fires.
    c.pending = reply.body;
    c.trickle = std::make_unique<QTimer>();
    Connection* connection = &c;
    QObject::connect(c.trickle.get(), &QTimer::timeout, &server_, [connection] {
        // Once all is sent the timer stops, but the connection stays open and silent.
        if (connection->pending.isEmpty()) {
            connection->trickle->stop();
            return;
        }
        connection->socket->write(connection->pending.left(1));
        connection->pending.remove(0, 1);
    });
    c.trickle->start(reply.trickleInterval);
}

void TR064TestServer::blast(int descriptor)
{
    const QByteArray piece(64 * 1024, 'x');
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    qsizetype at = 0;
    // Until the client goes or the server ends; a full socket is waited on a little at a time.
    while (!stopping_) {
        pollfd writable{descriptor, POLLOUT, 0};
        if (::poll(&writable, 1, 50) <= 0)
            continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error that ends the loop,
        // instead of a SIGPIPE that would kill the test program.
        const ssize_t sent = ::send(descriptor, chunk.constData() + at, size_t(chunk.size() - at), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            break;
        }
        endlessSent_ += sent;
        // A send may take only part of the chunk, and the next must resume there to keep the chunk
        // framing intact. The chunk is 65545 bytes long: after 40000 the next send offers 25545,
        // and at the end the position wraps to 0.
        at = (at + sent) % chunk.size();
    }
    ::close(descriptor);
}

} // namespace rz::test
