// The client's requests on the network: sending, the digest retry, time and size limits,
// and the mapping of network failures to the user's words.
#include "router/FritzBoxClient.h"

#include "router/FritzBoxClientExchange.h"
#include "router/HTTPDigest.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>

#include <algorithm>

namespace rz {

namespace {

// An error of the network itself, as opposed to an HTTP status the router answered with.
bool isTransportError(QNetworkReply::NetworkError error, bool hasStatus)
{
    if (error == QNetworkReply::NoError)
        return false;
    const int code = int(error);
    const bool statusError = (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
    return !(hasStatus && statusError);
}

bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

// Qt's own descriptions are English; the user reads German.
QString describe(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Die verschlüsselte Verbindung ließ sich nicht aufbauen.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Die Übertragung wurde abgebrochen.");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("Die Adresse nennt ein unbekanntes Protokoll.");
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("Die Antwort hält sich nicht an das HTTP-Protokoll.");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Die Antwort leitet auf eine andere Adresse um.");
    default:
        return QStringLiteral("Netzwerkfehler %1.").arg(int(error));
    }
}

QList<QByteArray> challengesOf(const QNetworkReply& reply)
{
    QList<QByteArray> values;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QByteArray requestTarget(const QUrl& url)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    return target.isEmpty() ? QByteArray("/") : target;
}

} // namespace

QNetworkAccessManager& FritzBoxClient::network()
{
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        network_->setProxy(QNetworkProxy::NoProxy);
        network_->setCache(nullptr);
        network_->setCookieJar(new QNetworkCookieJar(network_));  // in memory, gone with the client
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        network_->setStrictTransportSecurityEnabled(false);
    }
    return *network_;
}

void FritzBoxClient::start(const QByteArray& method, const QNetworkRequest& request, const QByteArray& body,
                           qsizetype limit, std::function<void(Outcome)> finished)
{
    auto exchange = std::make_unique<Exchange>();
    exchange->method = method;
    exchange->request = request;
    // Without this header Qt asks for compressed replies and inflates them itself, where
    // a small reply could grow past every limit before we count it.
    exchange->request.setRawHeader("Accept-Encoding", "identity");
    exchange->request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    exchange->request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    exchange->body = body;
    exchange->limit = limit;
    exchange->finished = std::move(finished);

    Exchange* x = exchange.get();
    x->idle.setSingleShot(true);
    x->idle.setInterval(options_.idleTimeout);
    x->whole.setSingleShot(true);
    x->whole.setInterval(options_.transferTimeout);
    // Aborted from the event loop, not inside the timer's own signal: the abort finishes the
    // exchange, which owns the timer.
    auto timeOut = [x] {
        x->timedOut = true;
        if (x->reply)
            QMetaObject::invokeMethod(x->reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(&x->idle, &QTimer::timeout, this, timeOut);
    connect(&x->whole, &QTimer::timeout, this, timeOut);
    exchanges_.push_back(std::move(exchange));
    x->whole.start();
    send(*x);
}

void FritzBoxClient::send(Exchange& x)
{
    x.received.clear();
    x.reply = network().sendCustomRequest(x.request, x.method, x.body);
    x.idle.start();
    watch(x);
}

void FritzBoxClient::watch(Exchange& x)
{
    Exchange* exchange = &x;
    QNetworkReply* reply = x.reply;
    auto progress = [exchange] { exchange->idle.start(); };
    auto tooLarge = [exchange] {
        exchange->tooLarge = true;
        exchange->reply->abort();
    };
    connect(reply, &QNetworkReply::uploadProgress, this, progress);
    connect(reply, &QNetworkReply::downloadProgress, this, progress);
    connect(reply, &QNetworkReply::metaDataChanged, this, [exchange, tooLarge] {
        exchange->idle.start();
        bool known = false;
        const qlonglong length = exchange->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > exchange->limit)
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, [exchange, tooLarge] {
        exchange->idle.start();
        exchange->received += exchange->reply->readAll();
        if (exchange->received.size() > exchange->limit)
            tooLarge();
    });
    connect(reply, &QNetworkReply::finished, this, [this, exchange] { replyFinished(exchange); });
}

void FritzBoxClient::replyFinished(Exchange* x)
{
    QNetworkReply* reply = x->reply;
    if (!reply)
        return;
    reply->disconnect(this);
    reply->deleteLater();
    x->reply = nullptr;
    x->idle.stop();

    Outcome outcome;
    if (x->timedOut)
        return complete(x, Outcome::failed(unreachableText()));
    if (!x->tooLarge) {
        x->received += reply->readAll();
        x->tooLarge = x->received.size() > x->limit;
    }
    if (x->tooLarge)
        return complete(x, Outcome::failed(QStringLiteral("Die FRITZ!Box hat mehr Daten geschickt als erwartet (über %1 MB).")
                                           .arg(x->limit / (1024 * 1024))));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (isTransportError(error, status.isValid())) {
        if (isUnreachable(error))
            return complete(x, Outcome::failed(unreachableText()));
        return complete(x, Outcome::failed(QStringLiteral("Verbindung zur FRITZ!Box fehlgeschlagen: ") + describe(error)));
    }
    outcome.status = status.isValid() ? status.toInt() : 0;
    if (outcome.status == 401) {
        if (x->digestAnswered) {
            // A second refusal for the same request: the credentials are wrong.
            outcome.loginRefused = true;
        } else if (const auto digest = HTTPDigest::fromChallenges(challengesOf(*reply))) {
            // A user name that would break out of the header is never sent.
            if (username_.contains(u'"') || username_.contains(u'\r') || username_.contains(u'\n'))
                return complete(x, Outcome::failed(QStringLiteral("Der FRITZ!Box-Benutzername darf keine Anführungszeichen "
                                                              "und keine Zeilenumbrüche enthalten.")));
            x->digestAnswered = true;
            x->request.setRawHeader("Authorization",
                                    digest->authorization(username_, password_, x->method,
                                                          requestTarget(x->request.url()), 1,
                                                          HTTPDigest::newClientNonce()));
            return send(*x);
        }
        // Any other challenge (Basic above all) gets no answer: the password stays here.
    }
    outcome.body = std::move(x->received);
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
    for (auto& x : outstanding) {
        if (QNetworkReply* reply = x->reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    if (network_) {
        network_->deleteLater();
        network_ = nullptr;
    }
}

} // namespace rz
