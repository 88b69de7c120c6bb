#pragma once

#include "media/net/IPv4Address.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rz::NetUtil {

// Dotted-quad text of the address part ("0.0.0.0" when it cannot be converted); no port.
std::string ipString(const IPv4Address& address);

// Looks an IPv4 host up (blocking); throws SIPError with the German "not found" text.
IPv4Address resolve(const std::string& host, std::uint16_t port);

// The local address the system would use to reach `peer`, or nothing. Sends no packet.
std::optional<std::string> localIP(const IPv4Address& peer);

// Reads a dotted-quad IPv4 literal and nothing else: no name lookup, no short forms.
std::optional<IPv4Address> parseIPv4Literal(const std::string& text, std::uint16_t port);

} // namespace rz::NetUtil
