#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rz::test {

// A string literal of our own source code, where it stands.
struct SourceText {
    std::filesystem::path file;
    int line = 0;
    std::string text; // as written, escapes not resolved

    friend bool operator==(const SourceText&, const SourceText&) = default;
};

// Every string literal in the .h and .cpp files under `folder` (comments, character
// literals and include lines skipped; raw strings read too).
std::vector<SourceText> stringLiterals(const std::filesystem::path& folder);

// Whether a literal reads like words for the user rather than a key, a format or a wire form:
// it has a character outside ASCII (umlauts, German quotation marks, dashes), or a word
// followed by another word or a number.
bool looksLikeProse(const std::string& literal);

} // namespace rz::test
