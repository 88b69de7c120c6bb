/*
 * Talks to the router over HTTP: call() posts a SOAP action and turns the reply into named values,
 * and fetch() downloads a file whose URL the router supplied. Both check the target first and
 * report a bad one through failLater(); otherwise they hand the request to start(), and a handler
 * there turns the outcome into either done or failed. fetch() lets originOf() decide whether a URL
 * belongs to the router before download() requests it. Once ended_ is set, new requests are
 * dropped without calling either handler.
 */
#include "router/FritzBoxClient.h"

#include "router/FritzBoxClientExchange.h"
#include "router/XMLTreeBuilder.h"
#include "store/records/Blanks.h"

#include <QHostAddress>
#include <QTimer>

namespace rz {

namespace {

QString escapedValue(QString value)
{
    // The ampersand first, so that the entities added after it are not escaped again.
    value.replace(u'&', QStringLiteral("&amp;"));
    value.replace(u'<', QStringLiteral("&lt;"));
    value.replace(u'>', QStringLiteral("&gt;"));
    value.replace(u'"', QStringLiteral("&quot;"));
    return value;
}

QString rejectedText(int status)
{
    return QStringLiteral("Die FRITZ!Box hat die Anfrage abgelehnt (HTTP %1).").arg(status);
}

// The parser gets the same byte limit that call() gives start() for the reply.
XMLTreeBuilder::Limits soapLimits()
{
    XMLTreeBuilder::Limits limits;
    limits.maxBytes = FritzBoxClient::soapReplyLimit;
    return limits;
}

} // namespace

FritzBoxClient::FritzBoxClient(const QString& host, QString username, QString password, QObject* parent)
    : FritzBoxClient(host, std::move(username), std::move(password), Options(), parent)
{
}

FritzBoxClient::FritzBoxClient(const QString& host, QString username, QString password, Options options,
                               QObject* parent)
    : QObject(parent)
    , host_(Blanks::trim(host))
    , username_(std::move(username))
    , password_(std::move(password))
    , options_(options)
{
    // Tested after trimming, so a host of blanks alone also becomes the default.
    if (host_.isEmpty())
        host_ = defaultHost();
}

FritzBoxClient::~FritzBoxClient()
{
    end();
}

QString FritzBoxClient::defaultHost()
{
    return QStringLiteral("fritz.box");
}

// A new Service needs a case here and in controlPath(); without one both return an empty string,
// and the request would go out with no service name and no path.
QString FritzBoxClient::serviceType(Service service)
{
    switch (service) {
    case Service::onTel:
        return QStringLiteral("urn:dslforum-org:service:X_AVM-DE_OnTel:1");
    case Service::tam:
        return QStringLiteral("urn:dslforum-org:service:X_AVM-DE_TAM:1");
    case Service::deviceConfig:
        return QStringLiteral("urn:dslforum-org:service:DeviceConfig:1");
    }
    return {};
}

QString FritzBoxClient::controlPath(Service service)
{
    switch (service) {
    case Service::onTel:
        return QStringLiteral("/upnp/control/x_contact");
    case Service::tam:
        return QStringLiteral("/upnp/control/x_tam");
    case Service::deviceConfig:
        return QStringLiteral("/upnp/control/deviceconfig");
    }
    return {};
}

// Only the argument values are escaped. The action and the argument names go in as they are, so
// they must already be valid XML names.
QByteArray FritzBoxClient::soapEnvelope(Service service, const QString& action, const Arguments& arguments)
{
    QString elements;
    for (const auto& [name, value] : arguments)
        elements += u'<' + name + u'>' + escapedValue(value) + QStringLiteral("</") + name + u'>';
    const QString body =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n")
        + QStringLiteral("<s:Body><u:") + action + QStringLiteral(" xmlns:u=\"") + serviceType(service)
        + QStringLiteral("\">") + elements + QStringLiteral("</u:") + action + QStringLiteral("></s:Body>\n")
        + QStringLiteral("</s:Envelope>");
    return body.toUtf8();
}

// A full URL passes unchanged; anything else is taken as a path on the SOAP port, so "a/b" and
// "/a/b" give the same URL.
QString FritzBoxClient::absoluteURL(const QString& path) const
{
    if (path.startsWith(u"http"))
        return path;
    QString url = QStringLiteral("http://") + host_ + u':' + QString::number(options_.soapPort);
    if (!path.startsWith(u'/'))
        url += u'/';
    return url + path;
}

bool FritzBoxClient::neverResolves() const
{
    // Names under .invalid never resolve (RFC 6761): the presentation mode points its client
    // there, and it should fail at once rather than wait for a name server.
    const QString name = QUrl(QStringLiteral("http://") + host_).host();
    // The name comes from QUrl::host(), which drops a port and lower-cases the rest, so
    // "Box.INVALID" matches as well.
    return name.endsWith(QStringLiteral(".invalid")) || name == u"invalid";
}

QString FritzBoxClient::loginRefusedText()
{
    return QStringLiteral("Die FRITZ!Box hat Benutzername oder Kennwort abgelehnt.");
}

QString FritzBoxClient::unreachableText() const
{
    return QStringLiteral("FRITZ!Box „") + host_
           + QStringLiteral("“ nicht erreichbar. Adresse prüfen und ob „Zugriff für Anwendungen zulassen“ in der "
                            "FRITZ!Box eingeschaltet ist.");
}

// Reports a failure found before any request is made. Going through the event loop means the
// caller has returned from call() or fetch() before its handler runs, so it never has to cope with
// a callback from inside its own call.
void FritzBoxClient::failLater(OnFailure failed, const QString& message)
{
    // With this as context the timer is dropped when the client is destroyed. ended_ is tested
    // when the timer fires, since the client may have ended in between.
    QTimer::singleShot(0, this, [this, failed = std::move(failed), message] {
        if (!ended_)
            failed(SIPError(message.toStdString()));
    });
}

void FritzBoxClient::call(Service service, const QString& action, const Arguments& arguments, OnValues done,
                          OnFailure failed)
{
    if (ended_)
        return;
    // StrictMode makes a malformed host an invalid URL instead of letting QUrl repair it into some
    // other address.
    const QUrl url(QStringLiteral("http://") + host_ + u':' + QString::number(options_.soapPort)
                       + controlPath(service),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return failLater(std::move(failed), QStringLiteral("Ungültige FRITZ!Box-Adresse „") + host_ + QStringLiteral("“."));
    if (neverResolves())
        return failLater(std::move(failed), unreachableText());

    // SOAPACTION is the service type and the action joined by "#", and has to name the same pair
    // as the envelope.
    Headers headers{{"Content-Type", "text/xml; charset=\"utf-8\""},
                    {"SOAPACTION", (serviceType(service) + u'#' + action).toUtf8()}};
    start("POST", url, std::move(headers), soapEnvelope(service, action, arguments), soapReplyLimit,
          [action, done = std::move(done), failed = std::move(failed)](Outcome outcome) {
              auto fail = [&](const QString& message) { failed(SIPError(message.toStdString())); };
              // Without a usable exchange there is no status or body to judge, so this comes
              // before the reply rules.
              if (outcome.failure)
                  return fail(*outcome.failure);
              // The reply rules in their order; the first that matches decides.
              if (outcome.status == 401 || outcome.loginRefused)
                  return fail(loginRefusedText());
              // The body is parsed before the status is judged, because an error reply carries its
              // reason there. A 404 with an unreadable body therefore ends as an unexpected answer
              // (404), while one with well-formed XML and no UPnPError reaches the status test
              // below. root must outlive the node pointers taken from it.
              const auto root = XMLTreeBuilder::read(outcome.body, soapLimits());
              if (!root)
                  return fail(QStringLiteral("Unerwartete Antwort der FRITZ!Box (%1).").arg(outcome.status));
              // A router error travels in a status-500 reply; its code says more than the status.
              if (const FBXMLNode* error = root->firstDescendant(u"UPnPError")) {
                  const QString code = error->childText(u"errorCode");
                  if (code == u"606")
                      return fail(QStringLiteral(
                          "Der FRITZ!Box-Benutzer hat keine Berechtigung dafür (Fehler 606). Bitte das Recht "
                          "„Sprachnachrichten, Faxnachrichten, FRITZ!App Fon und Anrufliste“ geben."));
                  // The trim removes the space left at the end when the router sends no
                  // description.
                  return fail(Blanks::trim(QStringLiteral("FRITZ!Box-Fehler ") + code + u' '
                                           + error->childText(u"errorDescription")));
              }
              if (outcome.status != 200)
                  return fail(rejectedText(outcome.status));
              // The search ignores the prefix and the depth, so the envelope and body around the
              // response need no steps of their own.
              const FBXMLNode* response = root->firstDescendant(QString(action + QStringLiteral("Response")));
              if (!response)
                  return fail(rejectedText(200));
              // Keyed by local name. A response without child elements is still a success and
              // gives no values.
              Values values;
              for (const FBXMLNode* child : response->children())
                  values.insert(child->localName().toString(), child->text().trimmed());
              done(values);
          });
}

void FritzBoxClient::fetch(const QString& url, OnBytes done, OnFailure failed, qsizetype limit)
{
    if (ended_)
        return;
    const QString refused = QStringLiteral("Ungültige Adresse von der FRITZ!Box.");
    QUrl target(url, QUrl::StrictMode);
    // Only the router itself, on its own ports: the URL comes from the router's reply, and
    // the digest answer and the session id in it must never reach anyone else.
    const Origin origin = target.isValid() ? originOf(target) : Origin::elsewhere;
    if (origin == Origin::elsewhere)
        return failLater(std::move(failed), refused);
    if (neverResolves())
        return failLater(std::move(failed), unreachableText());
    // User name and password inside the reply's URL are removed, so the router's text cannot
    // choose the credentials.
    target.setUserInfo(QString());
    if (origin == Origin::addressOfNamedRouter) {
        // The router names itself by its address while the user knows it by name
        // ("fritz.box"). Nothing the reply names is looked up or compared: the download goes
        // to the router's own name, on the port and path the reply gave.
        target.setHost(QUrl(QStringLiteral("http://") + host_).host());
    }
    download(std::move(target), std::move(done), std::move(failed), limit);
}

// Expects a URL that fetch() has already checked, since it makes no test of the target itself.
void FritzBoxClient::download(QUrl url, OnBytes done, OnFailure failed, qsizetype limit)
{
    start("GET", url, {}, {}, limit, [done = std::move(done), failed = std::move(failed)](Outcome outcome) {
        if (outcome.failure)
            return failed(SIPError(outcome.failure->toStdString()));
        // A router that refuses the login (or asks for Basic, which gets no password) is a
        // login problem the user can mend, not a failed download.
        if (outcome.status == 401 || outcome.loginRefused)
            return failed(SIPError(loginRefusedText().toStdString()));
        // Only 200 counts as success; even another 2xx status is reported as a failed download.
        if (outcome.status != 200)
            return failed(SIPError(
                QStringLiteral("Download von der FRITZ!Box fehlgeschlagen (HTTP %1).").arg(outcome.status).toStdString()));
        done(outcome.body);
    });
}

// Sorts a URL by scheme, then port, then host; whatever fits no rule is elsewhere, which fetch()
// refuses.
FritzBoxClient::Origin FritzBoxClient::originOf(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return Origin::elsewhere;
    const int port = url.port(scheme == u"https" ? 443 : 80);
    if (port != options_.soapPort && port != options_.secureSoapPort && port != options_.webPort)
        return Origin::elsewhere;
    const QUrl own(QStringLiteral("http://") + host_, QUrl::StrictMode);
    // Empty hosts are ruled out first, since two of them would compare as equal below.
    if (!own.isValid() || own.host().isEmpty() || url.host().isEmpty())
        return Origin::elsewhere;
    if (url.host().compare(own.host(), Qt::CaseInsensitive) == 0)
        return Origin::router;
    // QHostAddress is null for anything but a numeric address. Only a router known by name may
    // answer with an address; if the user entered an address, a different one is elsewhere, and so
    // is any other host name.
    const bool ownIsName = QHostAddress(own.host()).isNull();
    return ownIsName && !QHostAddress(url.host()).isNull() ? Origin::addressOfNamedRouter : Origin::elsewhere;
}

} // namespace rz
