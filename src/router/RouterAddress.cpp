/*
 * Decides whether a host lies in the home network, and derives such a host from a registrar.
 * localHostOfRegistrar() first cuts the text down to a bare host and then leaves the verdict to
 * isLocal(), which tries it as an address and only then as a name. Whatever cannot be parsed
 * counts as not local. problem() stands apart: it judges only whether a typed text can be kept,
 * not where it points.
 */
#include "router/RouterAddress.h"

#include "store/records/Blanks.h"

#include <QHostAddress>

#include <algorithm>

namespace rz {

namespace {

bool isLocalAddress(const QHostAddress& address)
{
    if (address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast())
        return true;
    // An IPv4 address, also one written as an IPv4-mapped IPv6 address.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (!isV4)
        return false;
    const QHostAddress ipv4(v4);
    if (ipv4.isLoopback() || ipv4.isLinkLocal())
        return true;
    for (const auto& [network, bits] : {std::pair{"10.0.0.0", 8}, {"172.16.0.0", 12}, {"192.168.0.0", 16}}) {
        if (ipv4.isInSubnet(QHostAddress(QString::fromLatin1(network)), bits))
            return true;
    }
    return false;
}

// Letters, digits, hyphens and dots only: anything else could change what a URL built from
// the name means.
bool isHostName(QStringView name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u".."))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                           || u == u'-' || u == u'.';
        if (!plain)
            return false;
    }
    return true;
}

bool isLocalName(QString name)
{
    // One closing dot marks a fully qualified name: "fritz.box." is treated as "fritz.box".
    if (name.endsWith(u'.'))
        name.chop(1);
    if (!isHostName(name))
        return false;
    name = name.toLower();
    if (!name.contains(u'.'))
        return true;
    // Each suffix starts with its dot, so "host.xbox" does not pass as ".box".
    for (const char* suffix : {".box", ".local", ".lan", ".home.arpa"}) {
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

} // namespace

bool RouterAddress::isLocal(const QString& host)
{
    QString text = host;
    // QHostAddress does not read the brackets an IPv6 address has in a URL, so they come off
    // first.
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2);
    const QHostAddress address(text);
    if (!address.isNull())
        return isLocalAddress(address);
    // A name of digits and dots that is no address ("192.168.1") is no name either.
    return !text.contains(u':') && isLocalName(text);
}

std::optional<QString> RouterAddress::localHostOfRegistrar(const QString& registrar)
{
    QString host = Blanks::trim(registrar);
    // "[fd00::1]:5060" becomes "[fd00::1]". After the bracket there may be nothing or a colon with
    // a port above zero; anything else gives no host.
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        const QString rest = host.mid(close + 1);
        if (!rest.isEmpty() && !(rest.startsWith(u':') && rest.size() > 1 && rest.mid(1).toUInt() > 0))
            return std::nullopt;
        host = host.left(close + 1);
    } else if (host.count(u':') == 1) {
        // "fritz.box:5060" becomes "fritz.box", while "sip:fritz.box" gives nothing, because what
        // follows its colon is no number.
        const qsizetype colon = host.indexOf(u':');
        bool numeric = false;
        host.mid(colon + 1).toUInt(&numeric);
        if (!numeric)
            return std::nullopt;
        host = host.left(colon);
    } else if (host.count(u':') > 1) {
        // A bare IPv6 address: it needs its brackets inside a URL.
        host = u'[' + host + u']';
    }
    if (!isLocal(host))
        return std::nullopt;
    return host;
}

std::optional<QString> RouterAddress::problem(const QString& typed)
{
    const QString address = Blanks::trim(typed);
    // Runs on the trimmed text, so only blanks inside count. An empty text has none and passes.
    const bool unusable = std::any_of(address.begin(), address.end(),
                                      [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
    if (unusable)
        return QStringLiteral("Die Adresse darf keine Leerzeichen, Zeilenumbrüche oder Steuerzeichen enthalten.");
    if (typed.size() > maxLength)
        return QStringLiteral("Die Adresse ist zu lang (höchstens %1 Zeichen).").arg(maxLength);
    return std::nullopt;
}

} // namespace rz
