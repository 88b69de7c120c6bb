/*
 * Fixed tables that map each router kind to its stored key, its texts, symbol and colour, and to
 * the wizard step it opens. Reading a key back goes through the same table that writes it, with
 * the FRITZ!Box as the fallback. The switches have no default branch, so the compiler can point
 * out the places a new kind still needs; the return after each one serves only a number outside
 * the enum.
 */
#include "ui/setup/RouterKinds.h"

#include "store/account/SIPAccount.h"

namespace rz {

QList<RouterKind> RouterKinds::all()
{
    // Besides the order of display, this list decides what fromRaw() can recognise: a kind left
    // out here could be stored but not read back.
    return {RouterKind::fritzbox,        RouterKind::speedport, RouterKind::otherPBX,
            RouterKind::vodafoneStation, RouterKind::o2HomeBox, RouterKind::unknown};
}

QString RouterKinds::raw(RouterKind kind)
{
    // These strings end up in the settings, so changing one makes values stored earlier
    // unreadable, and chosen() would then turn them into the FRITZ!Box.
    switch (kind) {
    case RouterKind::fritzbox: return QStringLiteral("fritzbox");
    case RouterKind::speedport: return QStringLiteral("speedport");
    case RouterKind::otherPBX: return QStringLiteral("otherPBX");
    case RouterKind::vodafoneStation: return QStringLiteral("vodafoneStation");
    case RouterKind::o2HomeBox: return QStringLiteral("o2HomeBox");
    case RouterKind::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<RouterKind> RouterKinds::fromRaw(const QString& raw)
{
    // Searching through raw() keeps both directions in step: "speedport" gives its kind, while
    // "Speedport" and an empty text give none.
    for (RouterKind kind : all()) {
        if (RouterKinds::raw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

RouterKind RouterKinds::chosen(const QString& raw)
{
    return fromRaw(raw).value_or(RouterKind::fritzbox);
}

QString RouterKinds::title(RouterKind kind)
{
    switch (kind) {
    case RouterKind::fritzbox: return QStringLiteral("FRITZ!Box");
    case RouterKind::speedport: return QStringLiteral("Telekom Speedport");
    case RouterKind::otherPBX: return QStringLiteral("Andere Telefonanlage");
    case RouterKind::vodafoneStation: return QStringLiteral("Vodafone Station");
    case RouterKind::o2HomeBox: return QStringLiteral("o2 HomeBox");
    case RouterKind::unknown: return QStringLiteral("Ich weiß es nicht");
    }
    return {};
}

QString RouterKinds::subtitle(RouterKind kind)
{
    switch (kind) {
    case RouterKind::fritzbox: return QStringLiteral("Empfohlen – alle Funktionen");
    case RouterKind::speedport: return QStringLiteral("Beta – nur Telefonieren, noch nicht getestet");
    case RouterKind::otherPBX: return QStringLiteral("Beta – z. B. Digitalisierungsbox, LANCOM, 3CX");
    // These two kinds share their subtitle, symbol, colour and first step, so a change to one
    // branch here usually concerns the others too.
    case RouterKind::vodafoneStation:
    case RouterKind::o2HomeBox: return QStringLiteral("Leider nicht möglich");
    case RouterKind::unknown: return QStringLiteral("Wir finden es zusammen heraus");
    }
    return {};
}

QString RouterKinds::symbol(RouterKind kind)
{
    switch (kind) {
    case RouterKind::fritzbox: return QStringLiteral("wifi.router.fill");
    case RouterKind::speedport: return QStringLiteral("wifi.router");
    case RouterKind::otherPBX: return QStringLiteral("phone.connection");
    case RouterKind::vodafoneStation:
    case RouterKind::o2HomeBox: return QStringLiteral("xmark.octagon");
    case RouterKind::unknown: return QStringLiteral("questionmark.circle");
    }
    return {};
}

QString RouterKinds::colorName(RouterKind kind)
{
    switch (kind) {
    case RouterKind::fritzbox: return QStringLiteral("green");
    case RouterKind::speedport:
    case RouterKind::otherPBX: return QStringLiteral("orange");
    case RouterKind::vodafoneStation:
    case RouterKind::o2HomeBox: return QStringLiteral("red");
    case RouterKind::unknown: return QStringLiteral("blue");
    }
    return {};
}

SetupStep RouterKinds::firstStep(RouterKind kind)
{
    // Kinds with a known settings page start at the login step. A different phone system skips it,
    // because loginPage() has no address for it.
    switch (kind) {
    case RouterKind::fritzbox:
    case RouterKind::speedport: return SetupStep::login;
    case RouterKind::otherPBX: return SetupStep::createPhone;
    case RouterKind::vodafoneStation:
    case RouterKind::o2HomeBox: return SetupStep::unsupported;
    case RouterKind::unknown: return SetupStep::routerHelp;
    }
    return SetupStep::router;
}

QString RouterKinds::fritzBoxHost()
{
    // Taken from the account's default, so that the address shown, the page opened and the
    // registrar compared in the wizard are the same name.
    return SIPAccount::defaultRegistrar();
}

QString RouterKinds::speedportHost()
{
    return QStringLiteral("speedport.ip");
}

QUrl RouterKinds::loginPage(RouterKind kind)
{
    // An empty host stands for "no page" and ends the method below.
    const QString host = kind == RouterKind::fritzbox    ? fritzBoxHost()
                         : kind == RouterKind::speedport ? speedportHost()
                                                         : QString();
    if (host.isEmpty())
        return {};
    // Comparing the parsed host with the name ensures that the whole name was read as a host.
    // "speedport.ip" passes, whereas a name with a path or port, such as "box/x", would parse to
    // the host "box" and give an empty URL.
    const QUrl url(QStringLiteral("http://") + host, QUrl::StrictMode);
    return url.isValid() && url.host() == host ? url : QUrl();
}

} // namespace rz
