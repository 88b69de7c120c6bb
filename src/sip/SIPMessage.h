#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rz {

// One received SIP request or response. The reader is lenient on purpose: LF-only line
// ends, folded lines, compact names and missing headers are all fine, and Content-Length is
// never looked at; whatever is absent reads as "", 0 or nothing, and the dialog logic decides
// what that means. Any byte sequence gives either a message or nothing, never an exception.
class SIPMessage {
public:
    struct Header {
        std::string name; // lower case, compact forms replaced by the long name
        std::string value; // trimmed, folded lines joined with one space
        friend bool operator==(const Header&, const Header&) = default;
    };

    // Nothing when the bytes hold no non-blank line before the first empty line, when the
    // first non-blank line is neither a request naming SIP (its last word "SIP/…", or
    // "SIP/2.0" anywhere) nor a response of "SIP/2.0", when a response's status code is not three
    // digits from 100 to 699, or when the head holds a control character other than tab
    // (a bare CR or a NUL inside a line): so every header value a message carries can be
    // copied into our answers as it is. Bytes that are not UTF-8 are read as ISO 8859-1.
    static std::optional<SIPMessage> parse(std::span<const std::uint8_t> datagram);
    static std::optional<SIPMessage> parse(std::string_view datagram);

    // Request line or status line as received, without its line end.
    const std::string& startLine() const { return startLine_; }
    // In message order; a header that came several times appears several times.
    const std::vector<Header>& headers() const { return headers_; }
    // Everything after the first empty line, unchanged.
    const std::string& body() const { return body_; }

    // Asked by the long name in any case; compact names are not mapped here.
    std::optional<std::string> header(std::string_view name) const;
    // The same without a copy, asked by the long name in lower case; empty when missing.
    std::string_view headerView(std::string_view lowerName) const;
    std::vector<std::string> allHeaders(std::string_view name) const;

    bool isResponse() const;
    // The protocol version a request names (the last word of its request line, "SIP/2.0"
    // for anything we take); "SIP/2.0" for a response.
    std::string version() const;
    // The first word of the start line in upper case: the method of a request, "SIP/2.0" for a
    // response; "" when the line has no word.
    std::string method() const;
    // 0 for requests and for a status code that is not a number.
    std::int64_t statusCode() const;
    // Everything after the status code; "" when there is nothing.
    std::string reasonPhrase() const;
    // Upper case; "" without a CSeq header or without a method in it.
    std::string cseqMethod() const;
    std::int64_t cseqNumber() const;
    // The first Contact's "expires" parameter, else the Expires header, when either is a number.
    std::optional<std::int64_t> expires() const;
    // Why the message cannot be taken although it parsed, as the reason phrase of our 400:
    // no Call-ID, no CSeq number, or a Content-Length that is not a number, negative or
    // beyond the body (RFC 3261 18.3). Nothing when it can be taken.
    std::optional<std::string> malformation() const;
    // The branch parameter of the first Via entry: the transaction a message belongs to.
    std::optional<std::string> topViaBranch() const;
    // Every Record-Route entry in message order, list headers split.
    std::vector<std::string> recordRoutes() const;
    // "200 OK · REGISTER" for a response, "INVITE" for a request.
    std::string logSummary() const;

    // Compact header name → long name, both lower case.
    static const std::map<std::string, std::string, std::less<>>& compactNames();

    // A header parameter (after the closing ">" when there is one, so URI parameters are
    // never found). Parameters without a value are passed over; quotes stay.
    static std::optional<std::string> parameter(std::string_view name, std::string_view headerValue);
    // The URI of a name-address ("Büro <sip:21@registrar>;tag=x" → "sip:21@registrar").
    static std::optional<std::string> uri(std::string_view headerValue);
    // "sip:21@registrar;user=phone" → "21"; never nothing, possibly "".
    static std::string userPart(std::string_view uri);
    // The display name in front of "<", without its surrounding quotes.
    static std::optional<std::string> displayName(std::string_view headerValue);
    // Splits at the commas between list entries, not at commas inside quotes or "<…>".
    static std::vector<std::string> splitHeaderList(std::string_view headerValue);
    // A WWW-Authenticate / Proxy-Authenticate value as lower-case names → values.
    static std::map<std::string, std::string> digestParameters(std::string_view challenge);
    // MD5 of the text's bytes in 32 lower-case hex digits.
    static std::string md5(std::string_view text);
    // The message with Authorization and Proxy-Authorization lines masked, LF line ends.
    static std::string sanitizedForLog(std::string_view text);

private:
    const Header* find(std::string_view lowerName) const;

    std::string startLine_;
    std::vector<Header> headers_;
    std::string body_;
};

} // namespace rz
