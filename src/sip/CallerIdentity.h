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
// characters, no bidirectional controls that could turn the text around on screen, and a
// length that fits a line.
struct CallerIdentity {
    static constexpr std::size_t longestText = 64;

    std::string number;
    std::optional<std::string> name;

    static CallerIdentity of(std::string_view from);
    // `text` without control characters (C0, DEL, C1) and bidirectional controls, trimmed of
    // spaces, at most `limit` characters long.
    static std::string cleaned(std::string_view text, std::size_t limit = longestText);
};

} // namespace rz
