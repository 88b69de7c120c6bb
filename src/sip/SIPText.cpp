/*
 * Text routines for SIP parsing: checking and converting encodings, trimming, searching outside
 * quotes, changing case, splitting and reading numbers. They share no state. Where a view is
 * returned it points into the caller's text, which must outlive it. One sequence checker serves
 * both the validity test and the lossy decoder, and one space recogniser serves trimming at both
 * ends. Case changes touch ASCII letters only, so UTF-8 text comes through intact whatever the
 * locale.
 */
#include "sip/SIPText.h"

#include <cstring>

namespace rz::SIPText {

namespace {

// Length of the valid UTF-8 sequence that starts at `p`, or 0 when none does: a stray
// continuation byte, an overlong form, a UTF-16 surrogate, a code point beyond U+10FFFF, a
// lead byte that never starts one, or a sequence cut short by `end`.
std::size_t validSequenceLength(const unsigned char* p, const unsigned char* end)
{
    // Read before any look at end, so callers must pass p < end.
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong forms
        else if (lead == 0xED)
            high = 0x9F; // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    // The length is compared first, which keeps p[1] from being read past the end. The narrowed
    // range then catches forms such as E0 80 80, whose second byte lies below 0xA0.
    if (std::size_t(end - p) < length || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

bool isValidUTF8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Most of a SIP message is ASCII: step over it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            // memcpy reads the eight bytes without needing p to be aligned. One top bit set in the
            // chunk means a non-ASCII byte, and the sequence checker takes over from p for one
            // character.
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        // The inner loop may stop exactly at the end, where the checker must not read.
        if (p >= end)
            break;
        const std::size_t length = validSequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::string decodeUTF8Lossy(std::string_view bytes)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (const std::size_t length = validSequenceLength(p, end)) {
            text.append(reinterpret_cast<const char*>(p), length);
            p += length;
        } else {
            // One mark for each bad byte, then a new try at the next one: E2 82 followed by "A"
            // gives two marks and "A".
            text += replacement;
            ++p;
        }
    }
    return text;
}

std::string latin1ToUTF8(std::string_view bytes)
{
    std::string result;
    // The extra quarter is only a guess at the non-ASCII share; the string grows if more is
    // needed.
    result.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            result.push_back(c);
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // C3 A9.
            result.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            result.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return result;
}

namespace {

// Length of the horizontal space character that starts at `i`, or 0. Besides tab and the
// ASCII space these are the Unicode space separators: U+00A0, U+1680, U+2000…U+200A, U+202F,
// U+205F and U+3000.
std::size_t spaceAt(std::string_view t, std::size_t i)
{
    // i must be less than t.size(), since b(0) is read at once; the checks on left guard the bytes
    // after it.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
    const std::size_t left = t.size() - i;
    const unsigned char c = b(0);
    if (c == ' ' || c == '\t')
        return 1;
    if (c < 0xC2 || left < 2)
        return 0;
    if (c == 0xC2)
        return b(1) == 0xA0 ? 2 : 0;
    if (left < 3)
        return 0;
    if (c == 0xE1)
        return b(1) == 0x9A && b(2) == 0x80 ? 3 : 0;
    if (c == 0xE2) {
        // U+2000 to U+200A are E2 80 80 to E2 80 8A, and U+202F is E2 80 AF. The lower bound of
        // the range is checked in the return below.
        if (b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xAF))
            return b(2) >= 0x80 ? 3 : 0;
        return b(1) == 0x81 && b(2) == 0x9F ? 3 : 0;
    }
    if (c == 0xE3)
        return b(1) == 0x80 && b(2) == 0x80 ? 3 : 0;
    return 0;
}

// Length of the horizontal space character that ends just before `end`, or 0.
std::size_t spaceBefore(std::string_view t, std::size_t end)
{
    if (end == 0)
        return 0;
    const unsigned char last = static_cast<unsigned char>(t[end - 1]);
    if (last == ' ' || last == '\t')
        return 1;
    if (last < 0x80)
        return 0;
    // The space has to fill the tail exactly. For E3 80 80 the try with two bytes sees 80 80 and
    // fails, and the one with three matches.
    for (std::size_t length : {std::size_t(2), std::size_t(3)}) {
        if (end >= length && spaceAt(t, end - length) == length)
            return length;
    }
    return 0;
}

} // namespace

std::string_view trim(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t n = spaceAt(text, begin);
        if (n == 0)
            break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t n = spaceBefore(text, end);
        // A space found backwards must not reach in front of begin, or the length computed below
        // would wrap around.
        if (n == 0 || end - n < begin)
            break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::string_view trimChars(std::string_view text, std::string_view chars)
{
    const std::size_t begin = text.find_first_not_of(chars);
    if (begin == std::string_view::npos)
        return {};
    // Cannot be npos, because a character to keep was found above.
    const std::size_t end = text.find_last_not_of(chars);
    return text.substr(begin, end - begin + 1);
}

// Returns an index counted from the start of text, not from "from". Looking for ">" in "\"a>b\"
// <c>" passes the quoted one at 2 and gives 8.
std::size_t findOutsideQuotes(std::string_view text, char wanted, std::size_t from)
{
    // Most values quote nothing.
    if (text.find('"', from) == std::string_view::npos)
        return text.find(wanted, from);
    bool quoted = false;
    std::size_t opened = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The escaped character is stepped over, so \" does not close the quote.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == wanted) {
            return i;
        } else if (c == '"') {
            quoted = true;
            // Remembered for a quote that stays open: in "\"a;b" the search for ";" is repeated
            // from index 1 and gives 2.
            opened = i;
        }
    }
    // A quote that never closes quotes nothing: what follows it is plain text.
    return quoted ? text.find(wanted, opened + 1) : std::string_view::npos;
}

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// At most maxSplits pieces are cut off and the rest stays whole: "a b c d" with 2 gives "a", "b"
// and "c d". Empty text gives one empty piece, or none with omitEmpty.
std::vector<std::string_view> split(std::string_view text, char separator, std::size_t maxSplits, bool omitEmpty)
{
    std::vector<std::string_view> pieces;
    if (maxSplits == 0 || text.empty()) {
        if (!(text.empty() && omitEmpty))
            pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        // Omitted empty pieces do not use up maxSplits. Separators in front of the rest are kept,
        // though: "a b  c" with 2 leaves " c".
        const bool taken = !(omitEmpty && i == start);
        if (taken)
            pieces.push_back(text.substr(start, i - start));
        start = i + 1;
        if (taken && pieces.size() == maxSplits)
            break;
    }
    // Text that ends in a separator has an empty last piece, which is kept only without omitEmpty.
    if (start != text.size() || !omitEmpty)
        pieces.push_back(text.substr(start));
    return pieces;
}

// Takes one optional sign and then digits only; a blank, a second sign or a value beyond 64 bits
// gives nothing.
std::optional<std::int64_t> parseInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one more value than the positive.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Tests before multiplying, as signed overflow is undefined. Division rounds towards zero,
        // which makes the bound exact: at -922337203685477580 a further 8 still fits and gives the
        // lowest value, while a 9 is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 is accepted with a
        // minus sign only.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace rz::SIPText
