#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

class QTcpSocket;
class QTimer;

namespace rz::test {

// A router's TR-064 interface of our own, for the client and the router sync: HTTP/1.1 on
// 127.0.0.x with a free port, in the test's thread (it serves while the test runs the event
// loop). Replies are scripted per path and action, every request is recorded as it arrived,
// and the login can be digest (nonce, qop "auth" or none) or Basic only.
class TR064TestServer {
public:
    struct Header {
        QByteArray name;
        QByteArray value;
    };

    struct Request {
        int connection = 0;   // which TCP connection it came on, counted from 1
        QByteArray raw;       // head and body exactly as received
        QByteArray method;
        QByteArray target;    // path and query as sent
        QList<Header> headers;
        QByteArray body;
        bool authorized = false;  // carried a valid digest answer

        // The first header of that name (any case); empty when absent.
        QByteArray header(const QByteArray& name) const;
        QString path() const;
        QUrlQuery query() const;
        // The action named by the SOAPACTION header (after "#").
        QString action() const;
        // The text of an argument element of a SOAP request; empty when absent.
        QString argument(const QString& name) const;
    };

    struct Reply {
        enum class Delivery {
            whole,              // head and body at once
            stall,              // accept the request and never answer
            stallAfterHeaders,  // the head and half the body, then nothing
            trickle,            // the head at once, then one byte of the body per interval
            close,              // close the connection without a word
            chunked,            // the body in chunks of 64 KB and a last one, without a length
            endlessChunked,     // the head, then chunks again and again from a thread of its own, never a last one
        };
        int status = 200;
        QList<Header> headers;
        QByteArray body;
        Delivery delivery = Delivery::whole;
        std::chrono::milliseconds trickleInterval{50};

        // A status-200 SOAP reply with the action's response element holding the values.
        static Reply soap(const QString& action, const QString& serviceType,
                          const QList<std::pair<QString, QString>>& values);
        // A status-500 SOAP fault carrying a UPnP error; an empty code or description is
        // left out as an element.
        static Reply upnpError(const QString& code, const QString& description);
        static Reply withStatus(int status, const QByteArray& body = {});
        static Reply document(const QByteArray& body);  // 200 with an XML body
        static Reply redirect(const QString& location);
        static Reply stalled();
    };
    using Handler = std::function<Reply(const Request&)>;

    enum class LoginScope { soap, everything };

    // Listens on `address` (127.0.0.1 by default) on `port`, a free one when 0.
    explicit TR064TestServer(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    ~TR064TestServer();
    TR064TestServer(const TR064TestServer&) = delete;
    TR064TestServer& operator=(const TR064TestServer&) = delete;

    quint16 port() const { return server_.serverPort(); }
    QString host() const { return address_.toString(); }
    // "http://host:port" + path.
    QString url(const QString& path) const;

    // Every SOAP request (or every request) must carry a digest answer for this user;
    // otherwise the server answers 401 with a fresh nonce.
    void requireDigest(const QString& username, const QString& password, bool withQop = true,
                       LoginScope scope = LoginScope::soap);
    // With requireDigest: each 401 also offers Basic, in a header of its own before the
    // Digest one.
    void alsoOfferBasic() { alsoBasic_ = true; }
    // Answers every request without a login with 401 offering only Basic, and never accepts one.
    void offerOnlyBasic();

    // The reply to a SOAP action posted to `path`.
    void onAction(const QString& path, const QString& action, Handler handler);
    void onAction(const QString& path, const QString& action, const Reply& reply);
    // The reply to a GET of `path` (the query is the handler's business).
    void onGet(const QString& path, Handler handler);
    void onGet(const QString& path, const Reply& reply);

    const QList<Request>& requests() const { return requests_; }
    // Requests for one action, in order.
    QList<Request> requestsFor(const QString& action) const;
    int connections() const { return connectionCount_; }
    int challengesSent() const { return challenges_; }
    // Bytes of endless chunked bodies handed to the network so far. They are written as fast
    // as the network takes them, whatever the test's thread does, like a router outside the
    // program; once the client reads no more, the socket's buffers fill and the count stops.
    qint64 endlessBytesSent() const { return endlessSent_; }

private:
    struct Connection;

    void accept();
    void readFrom(Connection& connection);
    Reply answer(Request& request);
    bool digestValid(const Request& request) const;
    Reply challenge();
    void deliver(Connection& connection, const Reply& reply);
    void blast(int descriptor);

    QHostAddress address_;
    QTcpServer server_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> open_;
    std::map<std::pair<QString, QString>, Handler> actions_;
    std::map<QString, Handler> gets_;
    QList<Request> requests_;
    int connectionCount_ = 0;
    int challenges_ = 0;
    std::atomic<qint64> endlessSent_{0};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> blasters_;

    enum class Login { none, digest, basicOnly } login_ = Login::none;
    LoginScope scope_ = LoginScope::soap;
    QString username_;
    QString password_;
    bool withQop_ = true;
    bool alsoBasic_ = false;
    std::set<QByteArray> nonces_;
};

} // namespace rz::test
