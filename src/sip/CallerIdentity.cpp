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

struct Range {
    char32_t first;
    char32_t last;
};

// Characters that show nothing or change how the text around them shows: the format
// characters (Unicode category Cf: soft hyphen, zero-width space and joiners, bidirectional
// controls, tag characters …), the line and paragraph separators, and the other default
// ignorable characters (the Hangul and halfwidth fillers, variation selectors …). A name of
// such characters looks empty, or like text it is not.
constexpr Range invisibleRanges[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// The zeros of the decimal digits of every script (Unicode category Nd comes in runs of ten
// from a zero): "٣" and "３" are the digit 3.
constexpr char32_t digitZeros[] = {
    0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,  0x0D66,
    0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,
    0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,
    0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730,
    0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2,
    0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

bool unwanted(char32_t point)
{
    const bool control = point < 0x20 || (point >= 0x7F && point <= 0x9F);
    if (control || point == 0xFFFFFFFF)
        return true;
    for (const Range& range : invisibleRanges) {
        if (point >= range.first && point <= range.last)
            return true;
    }
    return false;
}

std::optional<char> asciiDigit(char32_t point)
{
    for (char32_t zero : digitZeros) {
        if (point >= zero && point <= zero + 9)
            return char('0' + (point - zero));
    }
    return std::nullopt;
}

// The spaces of Unicode (category Zs): a name of nothing else shows nothing.
bool isSpace(char32_t point)
{
    return point == 0x20 || point == 0xA0 || point == 0x1680 || (point >= 0x2000 && point <= 0x200A) || point == 0x202F
        || point == 0x205F || point == 0x3000;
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
    bool visible = false;
    for (std::size_t i = 0; i < text.size() && characters < limit;) {
        const auto [point, length] = codePointAt(text, i);
        if (!unwanted(point)) {
            result.append(text.substr(i, length));
            ++characters;
            visible = visible || !isSpace(point);
        }
        i += length;
    }
    if (!visible)
        return {};
    return std::string(SIPText::trim(result));
}

std::string CallerIdentity::cleanedNumber(std::string_view text)
{
    const std::string kept = cleaned(text);
    std::string number;
    for (std::size_t i = 0; i < kept.size();) {
        const auto [point, length] = codePointAt(kept, i);
        if (const std::optional<char> digit = asciiDigit(point))
            number.push_back(*digit);
        else
            number.append(kept, i, length);
        i += length;
    }
    return number;
}

CallerIdentity CallerIdentity::of(std::string_view from)
{
    CallerIdentity identity;
    if (const auto uri = SIPMessage::uri(from))
        identity.number = cleanedNumber(SIPMessage::userPart(*uri));
    if (const auto name = rawName(from)) {
        if (std::string shown = cleaned(*name); !shown.empty())
            identity.name = std::move(shown);
    }
    return identity;
}

} // namespace rz
