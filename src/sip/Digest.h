#pragma once

#include "platform/engine/Random.h"
#include "sip/SIPConfig.h"
#include "sip/SIPMessage.h"

#include <optional>
#include <string>
#include <string_view>

namespace rz {

// MD5 digest credentials (RFC 2617, RFC 3261 22.4) answering the router's challenge.
struct Digest {
    // The complete "Authorization: Digest …" line (or "Proxy-Authorization: …" for a 407)
    // answering `challenge` for a request of `method` to `uri` with the account's
    // credentials; nothing when the challenge lacks a realm or a nonce. Every call makes a
    // new cnonce; the nonce count stays at one, as every retry answers a fresh challenge.
    static std::optional<std::string> authorization(const SIPConfig& account, const SIPMessage& challenge, std::string_view method,
                                                    std::string_view uri, RandomSource& random);
};

} // namespace rz
