/*
 * Supplies the German texts for the contacts permission and guesses a phone label from the
 * number's prefix.
 */
#include "store/AppleContacts.h"

#include "store/NumberMatcher.h"

namespace rz {

QString AppleContacts::statusWord(Status status)
{
    switch (status) {
    case Status::notDetermined: return QStringLiteral("noch nicht gefragt");
    case Status::restricted: return QStringLiteral("gesperrt");
    case Status::denied: return QStringLiteral("VERWEIGERT");
    case Status::authorized: return QStringLiteral("erlaubt");
    }
    // Reached by a status that has no case above.
    return QStringLiteral("eingeschränkt");
}

QString AppleContacts::notAuthorizedText()
{
    return QStringLiteral("Kein Zugriff auf Apple „Kontakte“. Bitte unter Systemeinstellungen → Datenschutz & Sicherheit → "
                          "Kontakte erlauben.");
}

AppleContacts::PhoneLabel AppleContacts::phoneLabel(const QString& number)
{
    QString normalized = NumberMatcher::normalized(number);
    // The prefixes are compared after normalising: a result starting with 0171 is mobile, one with
    // 030 is home, and so is an empty one.
    for (const char* prefix : {"015", "016", "017"}) {
        if (normalized.startsWith(QLatin1StringView(prefix)))
            return PhoneLabel::mobile;
    }
    return PhoneLabel::home;
}

} // namespace rz
