/*
 * Puts together the German sentences that consist of several parts, next to the fixed ones in the
 * header. The functions keep no state and return new strings. The sentences about a bad number
 * share allowedDialString, so the rule reads the same when dialling, forwarding and transferring.
 */
#include "sip/SIPTexts.h"

namespace rz::SIPTexts {

std::string registrationRefused(std::int64_t status, std::string_view phrase)
{
    return "Anmeldung fehlgeschlagen: " + std::to_string(status) + " " + std::string(phrase);
}

std::string unsafeField(std::string_view label, bool quotesAllowed)
{
    // The closing quotation mark is the first character of both endings, so a changed ending must
    // keep it.
    return "„" + std::string(label)
         + (quotesAllowed ? "“ darf keine Zeilenumbrüche oder Steuerzeichen enthalten."
                          : "“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.");
}

std::string badNumber()
{
    return "Diese Nummer kann nicht gewählt werden. " + std::string(allowedDialString);
}

std::string badForwardTarget()
{
    return "An diese Nummer kann nicht weitergeleitet werden. " + std::string(allowedDialString);
}

std::string badTransferTarget()
{
    return transferFailed("An diese Nummer kann nicht vermittelt werden. " + std::string(allowedDialString));
}

std::optional<std::string> callFailed(std::int64_t status, std::string_view phrase)
{
    // No value means that there is nothing to show, so callers must check before they use the
    // text. The phrase counts only in the default case: 500 with "Server Error" gives "Anruf
    // fehlgeschlagen: 500 Server Error".
    switch (status) {
    case 404:
    case 484: return "Diese Nummer gibt es nicht.";
    case 408: return "Keine Antwort.";
    case 480: return "Teilnehmer nicht erreichbar.";
    case 486:
    case 600: return "Besetzt.";
    case 487: return std::nullopt;
    case 503: return "Leitung nicht verfügbar (503). Ist in der FRITZ!Box eine Rufnummer für ausgehende Anrufe eingestellt?";
    case 603: return "Anruf wurde abgelehnt.";
    default: return "Anruf fehlgeschlagen: " + std::to_string(status) + " " + std::string(phrase);
    }
}

std::string holdRefused(std::int64_t status, std::string_view phrase)
{
    return "Halten nicht möglich (" + std::to_string(status) + " " + std::string(phrase) + ").";
}

std::string transferFailed(std::string_view why)
{
    // The reason must be a whole sentence with its own full stop, since only a space and the next
    // sentence follow.
    return std::string(why) + " Das Gespräch läuft bei dir weiter.";
}

std::string transferRefused(std::int64_t status)
{
    return "Die FRITZ!Box hat das Vermitteln abgelehnt (" + std::to_string(status) + ").";
}

std::string transferTargetRefused(std::int64_t status)
{
    return "Die Zielnummer hat nicht angenommen (" + std::to_string(status) + ").";
}

std::string droppedStranger(std::string_view address)
{
    return "verworfen: fremder Absender " + std::string(address);
}

} // namespace rz::SIPTexts
