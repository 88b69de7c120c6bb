#include "sip/SIPConfig.h"

#include "sip/SIPTexts.h"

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
        std::string_view label;
        bool quotesAllowed;
    };
    // The display name loses its quotes when the From line is written, so they are harmless
    // there; user names and the registrar go into quoted digest values and URIs as they are.
    const Field fields[] = {
        {username, SIPTexts::usernameLabel, false},
        {authName, SIPTexts::authNameLabel, false},
        {domain, SIPTexts::registrarLabel, false},
        {displayName, SIPTexts::displayNameLabel, true},
    };
    for (const Field& field : fields) {
        const bool quote = field.value.find('"') != std::string::npos;
        if (hasControlCharacter(field.value) || (quote && !field.quotesAllowed)) {
            return SIPTexts::unsafeField(field.label, field.quotesAllowed);
        }
    }
    if (port == 0)
        return std::string(SIPTexts::badPort);
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const SIPConfig& config)
{
    return out << "SIPConfig{username=\"" << config.username << "\", password=(" << (config.password.empty() ? "empty" : "set")
               << "), displayName=\"" << config.displayName << "\", domain=\"" << config.domain << "\", port=" << config.port
               << ", authName=\"" << config.authName << "\"}";
}

} // namespace rz
