#pragma once

#include "sip/SIPConfig.h"
#include "sip/SIPMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// Writes the text of the messages the client sends: the frame every message shares and the
// header lines that carry our address and account. Every line ends with CR LF;
// Content-Length counts UTF-8 bytes and is always the last header line.
struct SIPWriter {
    static constexpr const char* maxForwardsLine = "Max-Forwards: 70";
    static constexpr const char* allowLine = "Allow: INVITE, ACK, CANCEL, BYE, OPTIONS, INFO, NOTIFY, UPDATE";
    static constexpr const char* userAgentLine = "User-Agent: ReziziRiza/1.0";

    // The account of the registration; without one, its names count as empty.
    std::optional<SIPConfig> account;
    // Our IPv4 address toward the registrar and the signalling socket's port.
    std::string localIP;
    std::uint16_t localPort = 0;

    static std::string build(std::string_view startLine, const std::vector<std::string>& headers, std::string_view body);
    // A response to `request`: its Via lines, Record-Route for 101-299 to INVITE/UPDATE, From,
    // To (with `toTag` unless it has a tag), Call-ID, CSeq, our Contact when asked, Allow,
    // User-Agent, `extraHeaders`, and Content-Type for a (SDP) body. The values copied come
    // from a message the parser accepted, so none of them can break a line.
    std::string response(const SIPMessage& request, int code, std::string_view reason, const std::optional<std::string>& toTag = {},
                         std::string_view body = {}, bool includeContact = false,
                         const std::vector<std::string>& extraHeaders = {}) const;
    std::string via(std::string_view branch) const;
    // The From value (without "From: "): the display name in quotes when there is one.
    std::string fromHeader(std::string_view tag) const;
    std::string contactHeader() const;
    // The domain of the addresses we hand the router: the account's, or else the router's
    // name in its own network (the account's default registrar).
    std::string sipDomain() const;
    static std::vector<std::string> routeHeaders(const std::vector<std::string>& routeSet);
    // The ACK of a final answer of 300 or more to an INVITE, built from the answer itself
    // (RFC 3261 17.1.1.3): its first Via entry, From, To, Call-ID and CSeq number. The
    // Request-URI is `requestURI`, or else the URI of the answer's To. Nothing when the
    // answer lacks To, From or Via, or no Request-URI is known.
    static std::optional<std::string> failureAck(const SIPMessage& response, const std::optional<std::string>& requestURI,
                                                 const std::vector<std::string>& routes);
};

} // namespace rz
