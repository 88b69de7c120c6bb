#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace rz {

// What the SIP client needs to register; built by the call controller from the stored
// account. The registrar is `domain`, also the host part of our own SIP address.
struct SIPConfig {
    std::string username;
    std::string password;
    std::string displayName;
    std::string domain;
    std::uint16_t port = 5060;
    // The digest user; empty means `username`.
    std::string authName;

    friend bool operator==(const SIPConfig&, const SIPConfig&) = default;

    // A German message when a field that ends up in a header line could break out of it
    // (line breaks, control characters, or quotes where the value is written in quotes),
    // or when the port is 0; nothing when the account can be used as it is. The password
    // only ever enters a hash and is not checked.
    std::optional<std::string> unsafeFieldMessage() const;
};

// Prints every field but the password, so that a failing test never shows it.
std::ostream& operator<<(std::ostream& out, const SIPConfig& config);

} // namespace rz
