/*
 * Supplies the German texts about access to the system contacts.
 */
#include "store/contacts/AppleContacts.h"

namespace rz {

QString AppleContacts::statusWord(Status status)
{
    switch (status) {
    case Status::notDetermined: return QStringLiteral("noch nicht gefragt");
    case Status::restricted: return QStringLiteral("gesperrt");
    case Status::denied: return QStringLiteral("VERWEIGERT");
    case Status::authorized: return QStringLiteral("erlaubt");
    }
    // Reached only by a value outside the four enumerators; without a default label, compilers can
    // warn about a status that has no case.
    return QStringLiteral("eingeschränkt");
}

QString AppleContacts::notAuthorizedText()
{
    return QStringLiteral("Kein Zugriff auf „Systemkontakte“. Bitte unter Einstellungen → Kontakte den Ordner der "
                          "Systemkontakte prüfen.");
}

} // namespace rz
