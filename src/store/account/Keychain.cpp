/*
 * Reads, writes and removes the two passwords through SecretStore, where a service text and an
 * account text together address an item. The four password functions add the current presentation
 * mode and pass on to store and load, and store is save reduced to its flag. Loading asks under
 * the current service name first and turns to the former one only when that gives a clean "nothing
 * there".
 */
#include "store/account/Keychain.h"

#include "platform/desktop/Console.h"
#include "platform/desktop/SecretStore.h"
#include "store/showcase/Showcase.h"

namespace rz {

namespace {

QString itemName(Keychain::Item item)
{
    return item == Keychain::Item::sipPassword ? QStringLiteral("SIP-Passwort") : QStringLiteral("FRITZ!Box-Passwort");
}

// The item's text, or nothing when the item is missing, empty, or cannot be read.
struct Read {
    QString text;
    // Set only when the keyring reported a failure. A missing or empty item leaves it false, and
    // load relies on that difference.
    bool failed = false;
};

Read readItem(const QString& service, const QString& account, const QString& name)
{
    SecretStore::Reply reply = SecretStore::read(service, account);
    if (reply.status == SecretStore::Status::failed) {
        // The two-argument form of arg fills both places in one pass, so a "%1" inside the problem
        // text is not replaced.
        Console::printLine(QStringLiteral("Schlüsselbund: %1 nicht lesbar – %2").arg(name, reply.problem));
        return {QString(), true};
    }
    // Invalid bytes become U+FFFD rather than failing the whole password.
    return {reply.status == SecretStore::Status::ok ? QString::fromUtf8(reply.secret) : QString(), false};
}

} // namespace

// Part of the address of passwords already stored: with another text here or in account, load no
// longer finds them.
QString Keychain::service(Item item)
{
    return item == Item::sipPassword ? QStringLiteral("de.local.ReziziRiza.sip") : QStringLiteral("de.local.ReziziRiza.fritzbox");
}

QString Keychain::formerService(Item item)
{
    return item == Item::sipPassword ? QStringLiteral("de.local.Ravelquinte.sip")
                                     : QStringLiteral("de.local.Ravelquinte.fritzbox");
}

QString Keychain::account(Item item)
{
    return item == Item::sipPassword ? QStringLiteral("sip-password") : QStringLiteral("fritzbox-password");
}

bool Keychain::store(Item item, const QString& password, bool showcase)
{
    return save(item, password, showcase).stored;
}

Keychain::SaveResult Keychain::save(Item item, const QString& password, bool showcase)
{
    // Not stored, yet without a problem text, so the caller has no failure to show.
    if (showcase)
        return {};
    SecretStore::Reply reply = password.isEmpty() ? SecretStore::remove(service(item), account(item))
                                                  : SecretStore::write(service(item), account(item), password);
    if (reply.status == SecretStore::Status::failed) {
        const QString problem =
            password.isEmpty()
                ? QStringLiteral("Das %1 konnte nicht aus dem Schlüsselbund entfernt werden – %2").arg(itemName(item), reply.problem)
                : QStringLiteral("Das %1 konnte nicht im Schlüsselbund gespeichert werden – %2").arg(itemName(item), reply.problem);
        Console::printLine(password.isEmpty()
                               ? QStringLiteral("Schlüsselbund: %1 konnte nicht entfernt werden – %2").arg(itemName(item), reply.problem)
                               : QStringLiteral("Schlüsselbund: %1 konnte nicht gespeichert werden – %2").arg(itemName(item), reply.problem));
        return {false, problem};
    }
    // A successful removal also gives stored = false. Only a problem text that is not empty marks
    // a failure.
    return {!password.isEmpty(), QString()};
}

Keychain::SaveResult Keychain::save(Item item, const QString& password)
{
    return save(item, password, Showcase::isOn());
}

QString Keychain::load(Item item, bool showcase)
{
    if (showcase)
        return QString();
    Read current = readItem(service(item), account(item), itemName(item));
    if (!current.text.isEmpty())
        return current.text;
    // Only a missing or empty item is taken over from the former name. A current item that
    // could not be read may still hold a newer password, which the older one must not
    // replace.
    if (current.failed)
        return QString();
    Read former = readItem(formerService(item), account(item), itemName(item) + QStringLiteral(" (früherer Name)"));
    // The flag can be false because the presentation mode has already returned above. The result
    // is not needed: the former item is left in place, so if this copy fails, the password is
    // still returned and the next load tries again.
    if (!former.text.isEmpty())
        store(item, former.text, false);
    return former.text;
}

bool Keychain::savePassword(const QString& password)
{
    return store(Item::sipPassword, password, Showcase::isOn());
}

QString Keychain::loadPassword()
{
    return load(Item::sipPassword, Showcase::isOn());
}

bool Keychain::saveFritzPassword(const QString& password)
{
    return store(Item::routerPassword, password, Showcase::isOn());
}

QString Keychain::loadFritzPassword()
{
    return load(Item::routerPassword, Showcase::isOn());
}

} // namespace rz
