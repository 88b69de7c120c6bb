#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rz {

// Who calls, as the From header of the caller's INVITE names them: the number (the user part
// of the address) and the display name. History, callbacks and the block list go by the
// number, so the address is the one in angle brackets, never a "<…>" written inside the
// quoted display name. Both are cleaned here, once, where they are read: no control
// characters, nothing invisible (format characters such as zero-width spaces, soft hyphens,
// tag and bidirectional controls; line and paragraph separators; fillers), and a length that
// fits a line. A name that shows nothing after that is no name: the number stands in. A
// number's digits of any script become ASCII digits, as the dial path reads them.
struct CallerIdentity {
    static constexpr std::size_t longestText = 64;

    std::string number;
    std::optional<std::string> name;

    static CallerIdentity of(std::string_view from);
    // `text` without control characters (C0, DEL, C1) and invisible characters, trimmed of
    // spaces, at most `limit` characters long; empty when only spaces are left.
    static std::string cleaned(std::string_view text, std::size_t limit = longestText);
    // cleaned(), with decimal digits of any script ("０３０", "٠٣٠") as ASCII digits.
    static std::string cleanedNumber(std::string_view text);
};

} // namespace rz
