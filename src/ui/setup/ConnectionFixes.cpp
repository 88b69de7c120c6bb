/*
 * Turns the text of a failed connection test into a list of German hints. The text is first sorted
 * into a cause by searching it for fixed words, then the cause picks the list, and the router kind
 * can add one more hint. Since the wording is all there is to go by, a reworded failure text falls
 * through to the general hints.
 */
#include "ui/setup/ConnectionFixes.h"

#include "ui/setup/RouterKinds.h"

#include <initializer_list>

namespace rz {

namespace {

// Stops at the first word found and is false for an empty list. The search respects case, so the
// words must be given in lower case to match the lowered text.
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

} // namespace

ConnectionFixes::Cause ConnectionFixes::causeOf(const QString& message)
{
    const QString text = message.toLower();
    // Credentials are tested first and win when a text holds words of both groups: "403 … timeout"
    // counts as credentials, not as unreachable.
    if (containsAny(text, {"passwort falsch", "403", "verweigert"}))
        return Cause::credentials;
    // Besides the router's silence: no route to it ("Keine Netzwerkverbindung …") and a name
    // that resolves to nothing ("… nicht gefunden") are the same trouble for the user.
    if (containsAny(text, {"antwortet nicht", "nicht erreichbar", "timeout", "keine netzwerkverbindung", "nicht gefunden"}))
        return Cause::unreachable;
    return Cause::other;
}

QStringList ConnectionFixes::fixes(const QString& message, RouterKind router)
{
    switch (causeOf(message)) {
    case Cause::credentials: {
        QStringList hints{
            QStringLiteral("Prüfe **Benutzername** und **Kennwort**. Groß- und Kleinschreibung ist wichtig!"),
            QStringLiteral("Hast du im Router am Ende auf **Übernehmen** / **Speichern** geklickt?"),
        };
        // Every kind but the FRITZ!Box gets this third hint, the unknown kind included.
        if (router != RouterKind::fritzbox)
            hints.append(QStringLiteral("Prüfe den **Authentifizierungsname** – oder lass das Feld einmal leer."));
        return hints;
    }
    case Cause::unreachable:
        return {
            QStringLiteral("Ist dein Computer mit dem **WLAN deines Routers** verbunden (nicht Gäste-WLAN, kein VPN)?"),
            QStringLiteral("Stimmt die **Adresse**? Bei FRITZ!Box: **") + RouterKinds::fritzBoxHost()
                + QStringLiteral("** – oder probier **192.168.178.1**."),
            QStringLiteral("Ist der Router eingeschaltet und leuchten die Lämpchen?"),
            QStringLiteral("Prüfe, ob eine **Firewall** auf diesem Computer SIP (UDP-Port 5060) zum Router sperrt."),
        };
    // Leaves the switch for the general list below. Without a default branch the compiler can warn
    // when a new cause is not handled here.
    case Cause::other:
        break;
    }
    return {
        QStringLiteral("Prüfe alle Felder noch einmal genau."),
        QStringLiteral("Ist dein Computer mit dem WLAN deines Routers verbunden?"),
        QStringLiteral("Starte den Router neu, warte 3 Minuten und teste noch einmal."),
    };
}

} // namespace rz
