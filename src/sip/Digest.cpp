/*
 * Builds the credentials line in one pass without keeping state: the status picks the challenge
 * header, its parameters and the account go into two hashes, and a third joins these with the
 * nonce. Every value hashed must also appear unchanged in the line, or the router computes a
 * different response.
 */
#include "sip/Digest.h"

#include "sip/SIPText.h"

namespace rz {

std::optional<std::string> Digest::authorization(const SIPConfig& account, const SIPMessage& challenge, std::string_view method,
                                                 std::string_view uri, RandomSource& random)
{
    const bool proxy = challenge.statusCode() == 407;
    const auto header = challenge.header(proxy ? "proxy-authenticate" : "www-authenticate");
    if (!header)
        return std::nullopt;
    auto parameters = SIPMessage::digestParameters(*header);
    const auto realm = parameters.find("realm");
    const auto nonce = parameters.find("nonce");
    if (realm == parameters.end() || nonce == parameters.end())
        return std::nullopt;

    // The same name is hashed and sent as `username`.
    const std::string& user = account.authName.empty() ? account.username : account.authName;
    const std::string ha1 = SIPMessage::md5(user + ":" + realm->second + ":" + account.password);
    const std::string ha2 = SIPMessage::md5(std::string(method) + ":" + std::string(uri));

    bool qopAuth = false;
    // The header may offer a list: "auth-int, auth" is split at the comma, trimmed and matched
    // without regard to case.
    if (auto qop = parameters.find("qop"); qop != parameters.end()) {
        for (std::string_view entry : SIPText::split(qop->second, ',')) {
            if (SIPText::lower(SIPText::trim(entry)) == "auth")
                qopAuth = true;
        }
    }
    static constexpr const char* nonceCount = "00000001";
    std::string cnonce;
    std::string response;
    if (qopAuth) {
        cnonce = random.token(16);
        response = SIPMessage::md5(ha1 + ":" + nonce->second + ":" + nonceCount + ":" + cnonce + ":auth:" + ha2);
    } else {
        response = SIPMessage::md5(ha1 + ":" + nonce->second + ":" + ha2);
    }

    std::string line = std::string(proxy ? "Proxy-Authorization" : "Authorization") + ": Digest ";
    line += "username=\"" + user + "\", realm=\"" + realm->second + "\", nonce=\"" + nonce->second + "\", uri=\"" + std::string(uri)
          + "\", response=\"" + response + "\", algorithm=MD5";
    // Sent only when they were hashed: the response without qop covers neither cnonce nor count.
    if (qopAuth)
        line += ", cnonce=\"" + cnonce + "\", qop=auth, nc=" + nonceCount;
    // Handed back just as the challenge gave it.
    if (auto opaque = parameters.find("opaque"); opaque != parameters.end())
        line += ", opaque=\"" + opaque->second + "\"";
    return line;
}

} // namespace rz
