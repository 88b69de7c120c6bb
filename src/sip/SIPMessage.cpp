/*
 * Turns one datagram into a start line, a list of headers and a body, and answers questions about
 * them. Parsing first makes the text valid UTF-8, then cuts the head from the body, then walks the
 * head line by line, giving up at a bad start line or a control character. The accessors search
 * the stored list afresh on each call and cache nothing. The static helpers take apart a single
 * header value and need no message; several accessors are built on them.
 */
#include "sip/SIPMessage.h"

#include "sip/MD5.h"
#include "sip/SIPText.h"
#include "sip/SIPTexts.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace rz {

using SIPText::split;
using SIPText::trim;

namespace {

constexpr std::string_view sipVersion = "SIP/2.0";

bool isBlank(std::string_view line)
{
    return trim(line).empty();
}

// A control character inside a line of the head, other than tab: nothing of such a line may
// be echoed. The grammar allows one only escaped inside a quoted string (RFC 3261 25.1,
// quoted-pair), and never CR or LF.
bool hasControl(std::string_view line)
{
    // The parameter is unsigned so that bytes from 0x80 up, which belong to UTF-8 sequences, do
    // not compare as negative and count as control characters.
    const auto isControl = [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; };
    // Almost every line has none, which eight bytes at a time tells quickly; only a line that
    // may have one (a tab will do) is read quote by quote.
    std::size_t i = 0;
    bool suspect = false;
    for (; !suspect && i + 8 <= line.size(); i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, line.data() + i, 8);
        // Subtracting 0x20 from a smaller byte sets its top bit, and "& ~bytes" drops bytes that
        // had that bit already. For 0x0D: 0x0D - 0x20 wraps to 0xED, and 0xED & 0xF2 keeps 0x80.
        // For "A", 0x41 - 0x20 is 0x21 and nothing stays. A borrow may also mark the neighbouring
        // byte, which does no harm since only the word as a whole is judged.
        const std::uint64_t below20 = (bytes - 0x2020202020202020ULL) & ~bytes & 0x8080808080808080ULL;
        // The XOR turns 0x7F into zero, so the next line only has to look for a zero byte.
        const std::uint64_t del = bytes ^ 0x7F7F7F7F7F7F7F7FULL;
        suspect = below20 || ((del - 0x0101010101010101ULL) & ~del & 0x8080808080808080ULL);
    }
    // The loop above leaves up to seven bytes at the end unread; they are checked one by one here.
    if (!suspect && std::none_of(line.begin() + std::ptrdiff_t(i), line.end(), isControl))
        return false;
    bool quoted = false;
    // Starts again from the first byte, because whether a character is quoted depends on all the
    // quotes before it.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // Skipping the pair keeps an escaped quote from ending the string and lets an escaped
        // control character pass. An unescaped one is refused inside quotes too.
        if (quoted && c == '\\' && i + 1 < line.size() && line[i + 1] != '\r' && line[i + 1] != '\n') {
            ++i;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (isControl(c))
            return true;
    }
    return false;
}

// RFC 3261 25.1: Status-Code is three digits; classes 1 to 6 exist.
bool isStatusLine(std::string_view startLine)
{
    // The caller must have checked that the line starts with sipVersion; substr would throw on a
    // shorter line.
    std::string_view rest = startLine.substr(sipVersion.size());
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return false;
    rest.remove_prefix(start);
    const std::string_view code = rest.substr(0, rest.find(' '));
    // With the length fixed at three, comparing as text orders digits as numbers would. Something
    // like "1x0" also lies between the bounds, so the digits are still checked one by one below.
    if (code.size() != 3 || code < "100" || code > "699")
        return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A request names SIP, of any version, as its last word: one of another version is still
// answered (505), not dropped. A line that starts like a response of another version is no
// request.
bool isRequestLine(std::string_view startLine)
{
    if (startLine.starts_with("SIP/"))
        return false;
    const std::string_view line = trim(startLine);
    // "OPTIONS sip:21@registrar SIP/3.0" passes by its last word. When the line has no blank, npos
    // + 1 wraps to 0 and the whole line is taken as that word.
    return line.find(sipVersion) != std::string_view::npos || line.substr(line.find_last_of(" \t") + 1).starts_with("SIP/");
}

std::string lowerName(std::string_view name)
{
    return SIPText::lower(trim(name));
}

} // namespace

const std::map<std::string, std::string, std::less<>>& SIPMessage::compactNames()
{
    // Built on the first call; C++ makes that initialisation thread-safe, and the map is const
    // afterwards, so callers may share the reference.
    static const std::map<std::string, std::string, std::less<>> names = {
        {"i", "call-id"}, {"f", "from"}, {"t", "to"}, {"v", "via"}, {"m", "contact"},
        {"l", "content-length"}, {"c", "content-type"}, {"k", "supported"}, {"s", "subject"},
    };
    return names;
}

std::optional<SIPMessage> SIPMessage::parse(std::span<const std::uint8_t> datagram)
{
    // The view only borrows the bytes. That is enough, since the parsed message holds its own
    // strings.
    return parse(std::string_view(reinterpret_cast<const char*>(datagram.data()), datagram.size()));
}

std::optional<SIPMessage> SIPMessage::parse(std::string_view datagram)
{
    // Every byte sequence is text in ISO 8859-1, so decoding never fails here.
    std::string latin1;
    // May come to point into latin1, which is therefore declared outside the "if" and lives as
    // long as the views cut from it.
    std::string_view text = datagram;
    if (!SIPText::isValidUTF8(datagram)) {
        latin1 = SIPText::latin1ToUTF8(datagram);
        text = latin1;
    }

    std::string_view head = text;
    std::string_view body;
    // The LF-only form is tried only when the text holds no CRLF pair of line ends anywhere. With
    // neither, everything is head and the body stays empty.
    if (std::size_t split = text.find("\r\n\r\n"); split != std::string_view::npos) {
        head = text.substr(0, split);
        body = text.substr(split + 4);
    } else if (split = text.find("\n\n"); split != std::string_view::npos) {
        head = text.substr(0, split);
        body = text.substr(split + 2);
    }

    SIPMessage message;
    bool haveStartLine = false;
    std::size_t position = 0;
    // After the last line, position is head.size() + 1, which ends the loop. The "<=" means an
    // empty head is still read once, as one blank line.
    while (position <= head.size()) {
        std::size_t end = head.find('\n', position);
        if (end == std::string_view::npos)
            end = head.size();
        // Carriage returns go only from the ends of the line; one in the middle stays and is
        // refused by hasControl just below. That check comes before all others, so it also covers
        // lines that would otherwise be skipped, such as those without a colon.
        const std::string_view line = SIPText::trimChars(head.substr(position, end - position), "\r");
        position = end + 1;
        if (hasControl(line))
            return std::nullopt;

        if (!haveStartLine) {
            // Blank lines before the start line are passed over, so a leading line end does not
            // spoil a message.
            if (isBlank(line))
                continue;
            if (line.starts_with(sipVersion) ? !isStatusLine(line) : !isRequestLine(line))
                return std::nullopt;
            message.startLine_ = std::string(line);
            haveStartLine = true;
            message.headers_.reserve(16);
            continue;
        }
        if (line.empty())
            continue;
        // A folded line extends the header stored last. While there is none yet, an indented line
        // is read as a header of its own, with its name trimmed.
        if ((line.front() == ' ' || line.front() == '\t') && !message.headers_.empty()) {
            // Joined with one space; the value stays trimmed also when the first line or
            // the continuation is blank.
            std::string& value = message.headers_.back().value;
            const std::string_view more = trim(line);
            if (!more.empty()) {
                if (!value.empty())
                    value.push_back(' ');
                value.append(more);
            }
            continue;
        }
        // Only the first colon separates: "Contact: <sip:21@registrar>" keeps the one inside the
        // URI in its value.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name = lowerName(line.substr(0, colon));
        // "I" has been lowered to "i" by now and is stored as "call-id", so later searches need
        // the long name only. A letter missing from the map stays as it is.
        if (name.size() == 1) {
            const auto& compact = compactNames();
            if (auto found = compact.find(name); found != compact.end())
                name = found->second;
        }
        message.headers_.push_back(Header{std::move(name), std::string(trim(line.substr(colon + 1)))});
    }
    // Reached when the head held blank lines only: a datagram of just two CRLFs has an empty head
    // and gives nothing.
    if (!haveStartLine)
        return std::nullopt;
    message.body_ = std::string(body);
    return message;
}

// The first header of that name wins. Nothing means it is missing, while an empty string means it
// came without a value.
std::optional<std::string> SIPMessage::header(std::string_view name) const
{
    const std::string wanted = SIPText::lower(name);
    for (const Header& h : headers_) {
        if (h.name == wanted)
            return h.value;
    }
    return std::nullopt;
}

// Values come whole, one per header line; a list with commas is not split here as recordRoutes
// does.
std::vector<std::string> SIPMessage::allHeaders(std::string_view name) const
{
    const std::string wanted = SIPText::lower(name);
    std::vector<std::string> values;
    for (const Header& h : headers_) {
        if (h.name == wanted)
            values.push_back(h.value);
    }
    return values;
}

bool SIPMessage::isResponse() const
{
    // For a parsed message the prefix is enough: parse refuses a line that starts this way but has
    // no valid status code.
    return startLine_.starts_with(sipVersion);
}

std::string SIPMessage::version() const
{
    if (isResponse())
        return std::string(sipVersion);
    const std::string_view line = trim(startLine_);
    return std::string(line.substr(line.find_last_of(" \t") + 1));
}

std::string SIPMessage::method() const
{
    // A request's method is upper-cased, so callers can compare with "INVITE" however it was sent.
    const auto pieces = split(startLine_, ' ');
    return pieces.empty() ? std::string() : SIPText::upper(pieces.front());
}

std::int64_t SIPMessage::statusCode() const
{
    if (!isResponse())
        return 0;
    // The second piece between spaces; asked for every answer more than once, so read in place.
    const std::string_view line = startLine_;
    // In "SIP/2.0 200 OK" the first space is at 7, the code starts at 8 and the next space is at
    // 11, giving "200". Without any space the search starts at npos and finds nothing.
    const std::size_t start = line.find_first_not_of(' ', line.find(' '));
    if (start == std::string_view::npos)
        return 0;
    return SIPText::parseInteger(line.substr(start, line.find(' ', start) - start)).value_or(0);
}

std::string SIPMessage::reasonPhrase() const
{
    // Two splits at most leave the rest in one piece: "SIP/2.0 486 Busy Here" gives "Busy Here",
    // not just "Busy".
    const auto pieces = split(startLine_, ' ', 2);
    return pieces.size() < 3 ? std::string() : std::string(pieces[2]);
}

std::string SIPMessage::cseqMethod() const
{
    const auto cseq = header("cseq");
    if (!cseq)
        return {};
    // "2 INVITE" splits into the number and the method; a value with the number alone gives "".
    const auto pieces = split(*cseq, ' ');
    return pieces.size() < 2 ? std::string() : SIPText::upper(pieces[1]);
}

// 0 stands for a missing header, an unreadable number and a real 0 alike. malformation tells the
// first two from a number that was sent.
std::int64_t SIPMessage::cseqNumber() const
{
    const auto cseq = header("cseq");
    if (!cseq)
        return 0;
    const auto pieces = split(*cseq, ' ');
    return pieces.empty() ? 0 : SIPText::parseInteger(pieces[0]).value_or(0);
}

std::optional<std::int64_t> SIPMessage::expires() const
{
    // An "expires" that is missing or not a number does not end the search; the Expires header is
    // asked next. There a bad number gives nothing.
    if (auto contact = header("contact")) {
        if (auto value = parameter("expires", *contact)) {
            if (auto number = SIPText::parseInteger(*value))
                return number;
        }
    }
    if (auto value = header("expires"))
        return SIPText::parseInteger(*value);
    return std::nullopt;
}

// The name is compared as it stands, so it must already be lower case. The pointer leads into
// headers_ and is good only while the message lives and is not changed.
const SIPMessage::Header* SIPMessage::find(std::string_view lowerName) const
{
    for (const Header& h : headers_) {
        if (h.name == lowerName)
            return &h;
    }
    return nullptr;
}

std::string_view SIPMessage::headerView(std::string_view lowerName) const
{
    const Header* h = find(lowerName);
    // Missing and empty headers look the same here. The view points into the message and must not
    // outlive it.
    return h ? std::string_view(h->value) : std::string_view();
}

// The first failed check names the reason, so a message with neither Call-ID nor CSeq reports the
// Call-ID.
std::optional<std::string> SIPMessage::malformation() const
{
    const Header* callID = find("call-id");
    if (!callID || callID->value.empty())
        return "Missing Call-ID";
    const Header* cseq = find("cseq");
    // The number is the text before the first space: "1" of "1 INVITE". Without a space, npos
    // takes the whole value.
    if (!cseq || !SIPText::parseInteger(std::string_view(cseq->value).substr(0, cseq->value.find(' '))))
        return "Bad CSeq";
    if (const Header* length = find("content-length")) {
        const auto declared = SIPText::parseInteger(length->value);
        // Only a body shorter than declared is refused, say 8 bytes where 10 were announced; a
        // longer one passes, and so does a message without the header.
        if (!declared || *declared < 0 || std::uint64_t(*declared) > body_.size())
            return "Bad Content-Length";
    }
    return std::nullopt;
}

std::optional<std::string> SIPMessage::topViaBranch() const
{
    const Header* via = find("via");
    if (!via)
        return std::nullopt;
    // The first entry: a Via value holds no angle brackets, and a comma inside quotes is text.
    const std::string_view value = via->value;
    // The entry is cut off before the search, so that the value cannot run into the next one:
    // "SIP/2.0/UDP a;branch=x, SIP/2.0/UDP b;branch=y" gives "x", not "x, SIP/2.0/UDP b".
    return parameter("branch", SIPText::trim(value.substr(0, SIPText::findOutsideQuotes(value, ','))));
}

std::vector<std::string> SIPMessage::recordRoutes() const
{
    std::vector<std::string> routes;
    for (const Header& h : headers_) {
        if (h.name != "record-route")
            continue;
        for (std::string& entry : splitHeaderList(h.value))
            routes.push_back(std::move(entry));
    }
    return routes;
}

std::string SIPMessage::logSummary() const
{
    if (isResponse()) {
        std::string summary = std::to_string(statusCode());
        // The space is added together with the reason, so a bare "SIP/2.0 200" gives "200" and
        // then the separator, with no double space.
        if (std::string reason = reasonPhrase(); !reason.empty())
            summary += " " + reason;
        return summary + " \u00B7 " + cseqMethod();
    }
    return method();
}

std::optional<std::string> SIPMessage::parameter(std::string_view name, std::string_view headerValue)
{
    // Quoted display names are skipped: a ">" or ";" inside one is text, not structure.
    std::string_view text = headerValue;
    // The cut keeps the ">" itself. "<sip:21@registrar;user=phone>;tag=a" becomes ">;tag=a", where
    // ">" takes the place of the address and is passed over like one.
    if (std::size_t bracket = SIPText::findOutsideQuotes(text, '>'); bracket != std::string_view::npos)
        text = text.substr(bracket);
    // The pieces between ";" (empty ones do not count), the first being the address; each
    // further one is a name, "=", and the rest as the value. Read in place: every answer's
    // branch and tag are asked for.
    bool address = true;
    for (std::size_t position = 0; position <= text.size();) {
        const std::size_t end = std::min(text.find(';', position), text.size());
        std::string_view piece = text.substr(position, end - position);
        position = end + 1;
        if (piece.empty())
            continue;
        // True for the first non-empty piece only: exchange returns the old flag and clears it in
        // one step.
        if (std::exchange(address, false))
            continue;
        // Leading "=" signs are dropped, so "=tag=a" reads as "tag=a". For a piece of nothing but
        // "=", min turns npos into its length and leaves it empty.
        piece.remove_prefix(std::min(piece.find_first_not_of('='), piece.size()));
        const std::size_t equals = piece.find('=');
        // "lr" and "tag=" are passed over rather than ending the search, so a later parameter of
        // the same name with a value is still found.
        if (equals == std::string_view::npos || equals + 1 == piece.size())
            continue;
        const std::string_view key = trim(piece.substr(0, equals));
        // Equal length plus a matching prefix means equal names in any case, without making a
        // lower-case copy.
        if (key.size() == name.size() && SIPText::startsWithNoCase(key, name))
            return std::string(trim(piece.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> SIPMessage::uri(std::string_view headerValue)
{
    // The "<" of the address, not one inside a quoted display name.
    if (std::size_t open = SIPText::findOutsideQuotes(headerValue, '<'); open != std::string_view::npos) {
        // The ">" is looked for after the "<". When it is missing, the value is treated as a plain
        // URI and cut at the first ";" below.
        if (std::size_t close = headerValue.find('>', open + 1); close != std::string_view::npos)
            return std::string(headerValue.substr(open + 1, close - open - 1));
    }
    const auto pieces = split(headerValue, ';');
    if (pieces.empty())
        return std::nullopt;
    return std::string(trim(pieces[0]));
}

std::string SIPMessage::userPart(std::string_view uri)
{
    for (std::string_view scheme : {"sips:", "sip:", "tel:"}) {
        if (SIPText::startsWithNoCase(uri, scheme)) {
            uri.remove_prefix(scheme.size());
            break;
        }
    }
    // Each cut leaves the text whole when its character is missing. "tel:21;phone-context=a" has
    // no "@" and becomes "21" at the second cut, but "sip:registrar" gives "registrar", the host.
    uri = uri.substr(0, uri.find('@'));
    uri = uri.substr(0, uri.find(';'));
    return std::string(uri);
}

std::optional<std::string> SIPMessage::displayName(std::string_view headerValue)
{
    // Without a "<" the value is a bare URI and has no display name. An empty pair of quotes in
    // front of it counts as none as well.
    const std::size_t open = SIPText::findOutsideQuotes(headerValue, '<');
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = SIPText::trimChars(trim(headerValue.substr(0, open)), "\"");
    if (name.empty())
        return std::nullopt;
    return std::string(name);
}

std::vector<std::string> SIPMessage::splitHeaderList(std::string_view headerValue)
{
    std::vector<std::string> entries;
    bool inQuotes = false;
    bool inBrackets = false;
    std::size_t start = 0;
    // Reads start by reference, so it has to be called before start moves on to the next entry.
    // Blank entries are dropped: "a,,b" gives two.
    const auto take = [&](std::size_t end) {
        const std::string_view entry = trim(headerValue.substr(start, end - start));
        if (!entry.empty())
            entries.emplace_back(entry);
    };
    for (std::size_t i = 0; i < headerValue.size(); ++i) {
        const char c = headerValue[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == '<') {
            inBrackets = true;
        } else if (!inQuotes && c == '>') {
            inBrackets = false;
        } else if (c == ',' && !inQuotes && !inBrackets) {
            take(i);
            start = i + 1;
        }
    }
    // The last entry has no comma behind it and is taken here.
    take(headerValue.size());
    return entries;
}

// Walks name by name, each pass moving position past at least one "=", so it ends on any input.
// For example, Digest realm="a, b", algorithm=MD5 gives realm as "a, b" and algorithm as "MD5".
std::map<std::string, std::string> SIPMessage::digestParameters(std::string_view challenge)
{
    std::string_view text = trim(challenge);
    if (SIPText::startsWithNoCase(text, "digest"))
        text.remove_prefix(6);

    std::map<std::string, std::string> result;
    std::size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && (text[position] == ' ' || text[position] == ','))
            ++position;
        if (position >= text.size())
            break;
        const std::size_t equals = text.find('=', position);
        // Trailing text without a "=" is ignored; what was read before it is kept.
        if (equals == std::string_view::npos)
            break;
        const std::string key = lowerName(text.substr(position, equals - position));
        std::string_view value;
        const std::size_t valueStart = equals + 1;
        if (valueStart < text.size() && text[valueStart] == '"') {
            const std::size_t close = text.find('"', valueStart + 1);
            // With no closing quote the rest of the text becomes the value, and setting position
            // to the end stops the loop.
            if (close == std::string_view::npos) {
                value = text.substr(valueStart + 1);
                position = text.size();
            } else {
                value = text.substr(valueStart + 1, close - valueStart - 1);
                position = close + 1;
            }
        } else {
            std::size_t comma = text.find(',', valueStart);
            if (comma == std::string_view::npos)
                comma = text.size();
            value = trim(text.substr(valueStart, comma - valueStart));
            position = comma;
        }
        // A repeated name overwrites the earlier value, so the last one counts.
        if (!key.empty())
            result[key] = std::string(value);
    }
    return result;
}

std::string SIPMessage::md5(std::string_view text)
{
    return MD5::hex(text);
}

std::string SIPMessage::sanitizedForLog(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    bool first = true;
    while (true) {
        std::size_t end = text.find("\r\n", position);
        const std::string_view line = text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        // The line end goes in front of every line but the first. Text that ends in CRLF has an
        // empty last line, so its result ends in a single LF.
        if (!first)
            result.push_back('\n');
        first = false;
        if (SIPText::startsWithNoCase(line, "authorization:"))
            result += "Authorization: " + std::string(SIPTexts::credentialsHidden);
        else if (SIPText::startsWithNoCase(line, "proxy-authorization:"))
            result += "Proxy-Authorization: " + std::string(SIPTexts::credentialsHidden);
        else
            result += line;
        if (end == std::string_view::npos)
            break;
        position = end + 2;
    }
    return result;
}

} // namespace rz
