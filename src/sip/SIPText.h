#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Text helpers shared by the SIP and SDP readers. All work on UTF-8 text, never throw and
// never read outside the view they are given.
namespace rz::SIPText {

bool isValidUTF8(std::string_view bytes);
// The bytes with each one that starts no valid sequence replaced by U+FFFD, so that the
// result is always valid text (the SIP log keeps what it received this way).
std::string decodeUTF8Lossy(std::string_view bytes);
// Every byte as the character of the same number (ISO 8859-1), written as UTF-8.
std::string latin1ToUTF8(std::string_view bytes);

// Horizontal white space: tab and every Unicode space separator, never CR or LF.
std::string_view trim(std::string_view text);
// Removes the given ASCII characters at both ends.
std::string_view trimChars(std::string_view text, std::string_view chars);

// The first `wanted` at or after `from` that stands outside a quoted string (quoted strings
// run from one double quote to the next one not escaped by a backslash; after a quote that
// never closes, everything is plain text); npos when none.
std::size_t findOutsideQuotes(std::string_view text, char wanted, std::size_t from = 0);

// Case mapping of ASCII letters only; SIP names, methods and tokens are ASCII.
std::string lower(std::string_view text);
std::string upper(std::string_view text);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// Splits at `separator`. With `omitEmpty`, empty pieces are dropped and do not count as
// splits; after `maxSplits` pieces the rest of the text (from just after the separator that
// ended the last piece) is the final piece, as it is, unless it is empty and `omitEmpty`.
std::vector<std::string_view> split(std::string_view text, char separator, std::size_t maxSplits = std::numeric_limits<std::size_t>::max(),
                                    bool omitEmpty = true);

// A decimal integer with an optional leading "+" or "-" and nothing else around it; none
// on any other text and on overflow.
std::optional<std::int64_t> parseInteger(std::string_view text);

// The same, limited to the range of T.
template <typename T>
std::optional<T> parseNumber(std::string_view text)
{
    static_assert(sizeof(T) < sizeof(std::int64_t) || std::is_same_v<T, std::int64_t>);
    auto value = parseInteger(text);
    if (!value)
        return std::nullopt;
    if constexpr (sizeof(T) < sizeof(std::int64_t)) {
        if (*value < std::int64_t(std::numeric_limits<T>::min()) || *value > std::int64_t(std::numeric_limits<T>::max()))
            return std::nullopt;
    }
    return static_cast<T>(*value);
}

} // namespace rz::SIPText
