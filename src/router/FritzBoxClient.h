#pragma once

#include "media/base/SIPError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTcpSocket;


namespace rz {

// The router's TR-064 interface: SOAP actions by HTTP POST with digest login, and downloads
// of the documents and recordings the router names. One client serves one operation of the
// router sync and is ended afterwards; it keeps nothing beyond that (a connection of its own
// for each request: no proxy, no cache, no cookies, redirects not followed).
//
// Results and failures come back on the thread the client lives on (the main thread), never
// from inside call() or fetch() themselves, and never after end(). A failure is a SIPError
// with a German sentence for the user.
//
// The router is outside the computer: a URL it names is fetched only from the client's own
// host and the router's ports (a URL naming an address while the client knows the router by
// name goes to that name; no name from a reply is ever looked up); the password only ever
// travels as a digest answer (a router asking for Basic login gets none); replies are capped
// in size and time. The client reads the connection itself, a little at a time, so a reply
// that never ends is given up at its limit while it arrives and never piles up unread.
class FritzBoxClient : public QObject {
    Q_OBJECT
public:
    enum class Service { onTel, tam, deviceConfig };

    // Ports and time limits; tests shorten and move them.
    struct Options {
        quint16 soapPort = 49000;
        quint16 secureSoapPort = 49443;
        quint16 webPort = 80;
        std::chrono::milliseconds idleTimeout{15'000};      // without any data
        std::chrono::milliseconds transferTimeout{60'000};  // for a whole transfer
    };

    using Arguments = QList<std::pair<QString, QString>>;
    using Values = QHash<QString, QString>;  // reply values by local element name
    using OnValues = std::function<void(const Values&)>;
    using OnBytes = std::function<void(const QByteArray&)>;
    using OnFailure = std::function<void(const SIPError&)>;

    static constexpr qsizetype soapReplyLimit = 1 * 1024 * 1024;
    static constexpr qsizetype documentLimit = 20 * 1024 * 1024;
    static constexpr qsizetype recordingLimit = 50 * 1024 * 1024;

    // No network activity. The host is trimmed of blanks; an empty one is the router's
    // default local name.
    FritzBoxClient(const QString& host, QString username, QString password, QObject* parent = nullptr);
    FritzBoxClient(const QString& host, QString username, QString password, Options options,
                   QObject* parent = nullptr);
    ~FritzBoxClient() override;

    static QString defaultHost();  // "fritz.box"
    static QString serviceType(Service service);
    static QString controlPath(Service service);
    // The request body of one action: four lines, values escaped, names as given.
    static QByteArray soapEnvelope(Service service, const QString& action, const Arguments& arguments);

    const QString& host() const { return host_; }

    // One SOAP action; `done` gets the values of the action's response element.
    void call(Service service, const QString& action, const Arguments& arguments, OnValues done, OnFailure failed);
    // One download of a URL the router named, up to `limit` bytes (documentLimit or
    // recordingLimit).
    void fetch(const QString& url, OnBytes done, OnFailure failed, qsizetype limit = documentLimit);
    // A path of the router's as a URL on its TR-064 port; a URL ("http…") stays as it is.
    QString absoluteURL(const QString& path) const;

    // Cancels whatever is still under way; no callback is called afterwards.
    void end();

private:
    struct Exchange;
    struct Outcome;

    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    void start(const QByteArray& method, const QUrl& url, Headers headers, const QByteArray& body, qsizetype limit,
               std::function<void(Outcome)> finished);
    void send(Exchange& exchange);
    void read(Exchange* exchange);
    void closed(Exchange* exchange, const QTcpSocket* socket);
    void failed(Exchange* exchange, int socketError);
    void replyFinished(Exchange* exchange);
    void complete(Exchange* exchange, Outcome outcome);
    Exchange* find(quint64 id) const;
    void failLater(OnFailure failed, const QString& message);
    enum class Origin { router, addressOfNamedRouter, elsewhere };
    Origin originOf(const QUrl& url) const;
    void download(QUrl url, OnBytes done, OnFailure failed, qsizetype limit);
    QString unreachableText() const;
    bool neverResolves() const;
    static QString loginRefusedText();

    QString host_;
    QString username_;
    QString password_;
    Options options_;
    std::vector<std::unique_ptr<Exchange>> exchanges_;
    quint64 lastExchange_ = 0;
    bool ended_ = false;
};

} // namespace rz
