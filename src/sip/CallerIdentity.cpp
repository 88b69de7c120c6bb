#include "sip/CallerIdentity.h"

#include "sip/SIPMessage.h"
#include "sip/SIPText.h"

#include <cstdint>

namespace rz {

namespace {

// The code point of the UTF-8 sequence at `text[i]` and its length; a byte that starts no
// sequence counts as one unwanted character.
std::pair<char32_t, std::size_t> codePointAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size())
        return {0xFFFFFFFF, 1};
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return {0xFFFFFFFF, 1};
        point = (point << 6) | (next & 0x3F);
    }
    return {point, length};
}

bool unwanted(char32_t point)
{
    const bool control = point < 0x20 || (point >= 0x7F && point <= 0x9F);
    const bool bidi = point == 0x061C || point == 0x200E || point == 0x200F || (point >= 0x202A && point <= 0x202E)
                   || (point >= 0x2066 && point <= 0x2069);
    return control || bidi || point == 0xFFFFFFFF;
}

// The display name in front of the address: a quoted string unquoted (its backslash escapes
// resolved), or the words as they stand.
std::optional<std::string> rawName(std::string_view from)
{
    const std::size_t open = SIPText::findOutsideQuotes(from, '<');
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::string_view before = SIPText::trim(from.substr(0, open));
    if (!before.starts_with('"'))
        return std::string(before);
    std::string name;
    for (std::size_t i = 1; i < before.size() && before[i] != '"'; ++i) {
        if (before[i] == '\\' && i + 1 < before.size())
            ++i;
        name.push_back(before[i]);
    }
    return name;
}

} // namespace

std::string CallerIdentity::cleaned(std::string_view text, std::size_t limit)
{
    std::string result;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < limit;) {
        const auto [point, length] = codePointAt(text, i);
        if (!unwanted(point)) {
            result.append(text.substr(i, length));
            ++characters;
        }
        i += length;
    }
    return std::string(SIPText::trim(result));
}

CallerIdentity CallerIdentity::of(std::string_view from)
{
    CallerIdentity identity;
    if (const auto uri = SIPMessage::uri(from))
        identity.number = cleaned(SIPMessage::userPart(*uri));
    if (const auto name = rawName(from)) {
        if (std::string shown = cleaned(*name); !shown.empty())
            identity.name = std::move(shown);
    }
    return identity;
}

} // namespace rz
