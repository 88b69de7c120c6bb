#include "sip/SIPConfig.h"

namespace rz {

namespace {

bool hasControlCharacter(const std::string& text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> SIPConfig::unsafeFieldMessage() const
{
    struct Field {
        const std::string& value;
        const char* label;
        bool quotesAllowed;
    };
    // The display name loses its quotes when the From line is written, so they are harmless
    // there; user names and the registrar go into quoted digest values and URIs as they are.
    const Field fields[] = {
        {username, "Benutzername", false},
        {authName, "Authentifizierungsname", false},
        {domain, "Registrar", false},
        {displayName, "Anzeigename", true},
    };
    for (const Field& field : fields) {
        const bool quote = field.value.find('"') != std::string::npos;
        if (hasControlCharacter(field.value) || (quote && !field.quotesAllowed)) {
            return std::string("„") + field.label
                 + (field.quotesAllowed ? "“ darf keine Zeilenumbrüche oder Steuerzeichen enthalten."
                                        : "“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.");
        }
    }
    if (port == 0)
        return std::string("Der Port des Registrars muss zwischen 1 und 65535 liegen.");
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const SIPConfig& config)
{
    return out << "SIPConfig{username=\"" << config.username << "\", password=(" << (config.password.empty() ? "leer" : "gesetzt")
               << "), displayName=\"" << config.displayName << "\", domain=\"" << config.domain << "\", port=" << config.port
               << ", authName=\"" << config.authName << "\"}";
}

} // namespace rz
