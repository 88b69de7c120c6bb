#include "sip/RequestRefusal.h"

#include "sip/SIPText.h"

#include <algorithm>
#include <limits>

namespace rz {

using SIPText::lower;
using SIPText::trim;

namespace {

constexpr std::string_view sipVersion = "SIP/2.0";

RequestRefusal badRequest(std::string reason)
{
    return RequestRefusal{400, std::move(reason), {}};
}

bool hasBlank(std::string_view text)
{
    return text.find_first_of(" \t") != std::string_view::npos;
}

// A URI scheme: a letter, then letters, digits, "+", "-" or ".".
bool hasScheme(std::string_view uri)
{
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isLetter(uri.front()))
        return false;
    return std::all_of(uri.begin(), uri.begin() + std::ptrdiff_t(colon), [&](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

// Every quoted string closes (a backslash escapes the character after it).
bool quotesClose(std::string_view value)
{
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (quoted && value[i] == '\\') {
            if (++i == value.size())
                return false;
        } else if (value[i] == '"') {
            quoted = !quoted;
        }
    }
    return !quoted;
}

// A From or To we can read: a name-addr ("Name" <uri>) or an addr-spec (uri;params) whose
// URI has a scheme and no blanks. A display name cut short would otherwise become the
// caller's number.
bool readableAddress(std::string_view value)
{
    if (!quotesClose(value))
        return false;
    std::string_view uri;
    if (const std::size_t open = SIPText::findOutsideQuotes(value, '<'); open != std::string_view::npos) {
        const std::size_t close = value.find('>', open);
        if (close == std::string_view::npos)
            return false;
        uri = trim(value.substr(open + 1, close - open - 1));
    } else {
        if (value.find('"') != std::string_view::npos)
            return false;
        uri = trim(value.substr(0, value.find(';')));
    }
    return !uri.empty() && !hasBlank(uri) && hasScheme(uri);
}

// Entries of a list header (Via, Contact) and the parameters of each: none may be empty
// (";;" or ",,").
bool entriesAndParametersPresent(std::string_view value)
{
    for (const std::string& entry : SIPMessage::splitHeaderList(value)) {
        if (trim(entry).empty())
            return false;
        // After the address's closing ">" when there is one: a URI's own parameters are its business.
        std::string_view rest = entry;
        if (const std::size_t close = SIPText::findOutsideQuotes(rest, '>'); close != std::string_view::npos)
            rest = rest.substr(close + 1);
        const auto pieces = SIPText::split(rest, ';', std::numeric_limits<std::size_t>::max(), false);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            if (trim(pieces[i]).empty())
                return false;
        }
    }
    // A value ending in a comma has an empty last entry that the split leaves out.
    return !trim(value).ends_with(',');
}

std::string mediaType(std::string_view value)
{
    return lower(trim(value.substr(0, value.find(';'))));
}

bool acceptsSDP(std::string_view accept)
{
    if (trim(accept).empty())
        return true;
    for (const std::string& entry : SIPMessage::splitHeaderList(accept)) {
        const std::string type = mediaType(entry);
        if (type == "application/sdp" || type == "application/*" || type == "*/*")
            return true;
    }
    return false;
}

} // namespace

std::optional<RequestRefusal> RequestRefusal::of(const SIPMessage& request)
{
    if (request.version() != sipVersion)
        return RequestRefusal{505, "Version Not Supported", {}};
    if (auto problem = request.malformation())
        return badRequest(*problem);

    const std::vector<std::string_view> line = SIPText::split(trim(request.startLine()), ' ');
    if (line.size() != 3)
        return badRequest("Bad Request-Line");
    const std::string_view uri = line[1];
    // An address in brackets, or with header fields, is no Request-URI (RFC 3261 19.1.5).
    if (uri.starts_with('<') || uri.find('?') != std::string_view::npos)
        return badRequest("Bad Request-URI");

    for (const char* once : {"call-id", "cseq", "from", "to", "max-forwards", "content-length", "content-type"}) {
        if (request.allHeaders(once).size() > 1)
            return badRequest("Multiple Values in Single-Value Header");
    }
    const std::string method = request.method();
    if (request.cseqMethod() != method)
        return badRequest("CSeq Method Mismatch");
    if (request.cseqNumber() >= (std::int64_t(1) << 31))
        return badRequest("Bad CSeq");
    for (const auto& [name, reason] : {std::pair{"from", "Bad From"}, std::pair{"to", "Bad To"}}) {
        const auto value = request.header(name);
        if (!value || !readableAddress(*value))
            return badRequest(reason);
    }
    const auto vias = request.allHeaders("via");
    if (vias.empty())
        return badRequest("Missing Via");
    for (const std::string& via : vias) {
        if (!entriesAndParametersPresent(via))
            return badRequest("Bad Via");
    }
    for (const std::string& contact : request.allHeaders("contact")) {
        if (!entriesAndParametersPresent(contact))
            return badRequest("Bad Contact");
    }

    const std::string scheme = lower(uri.substr(0, uri.find(':')));
    if (uri.find(':') == std::string_view::npos || (scheme != "sip" && scheme != "sips" && scheme != "tel"))
        return RequestRefusal{416, "Unsupported URI Scheme", {}};
    if (method != "CANCEL") {
        // We support no extension a peer could require.
        if (auto required = request.header("require"); required && !trim(*required).empty())
            return RequestRefusal{420, "Bad Extension", {"Unsupported: " + *required}};
    }
    if (method == "INVITE" || method == "UPDATE") {
        const auto type = request.header("content-type");
        if (!trim(request.body()).empty() && type && mediaType(*type) != "application/sdp")
            return RequestRefusal{415, "Unsupported Media Type", {"Accept: application/sdp"}};
    }
    if (method == "INVITE") {
        if (const auto accept = request.header("accept"); accept && !acceptsSDP(*accept))
            return RequestRefusal{406, "Not Acceptable", {"Accept: application/sdp"}};
    }
    return std::nullopt;
}

} // namespace rz
