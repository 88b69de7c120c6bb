/*
 * Collects string literals from a source tree with a small hand-written scanner, and judges
 * whether such a literal reads like prose. The folder walk yields a sorted file list; each file is
 * read whole and scanned once from front to back. The scanner steps over whatever could hide or
 * fake a quote (comments, character literals, preprocessor lines, whole names and numbers) and
 * appends what remains to one shared list.
 */
#include "support/SourceTexts.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace rz::test {

namespace {

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool identifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

void scan(const std::filesystem::path& file, std::vector<SourceText>& found)
{
    const std::string code = contents(file);
    int line = 1;
    std::size_t i = 0;
    // Moves i forward and counts the newlines passed, so line stays right even across multi-line
    // comments and raw strings; i must not be moved any other way. The clamp lets callers pass
    // npos for "to the end".
    const auto advance = [&](std::size_t to) {
        to = std::min(to, code.size());
        line += int(std::count(code.begin() + std::ptrdiff_t(i), code.begin() + std::ptrdiff_t(to), '\n'));
        i = to;
    };
    // A literal from its opening quote at i, to the character after its closing quote.
    const auto literal = [&](bool raw) {
        const int at = line;
        if (raw) {
            const std::size_t open = std::min(code.find('(', i), code.size());
            // The delimiter between quote and parenthesis belongs to the closing mark: R"x(a)x"
            // ends at )x", so a plain )" inside is text. Without a closing mark the text runs to
            // the end of the file.
            const std::string close = ")" + code.substr(i + 1, open - i - 1) + "\"";
            const std::size_t end = std::min(code.find(close, open), code.size());
            found.push_back({file, at, code.substr(std::min(open + 1, end), end - std::min(open + 1, end))});
            advance(end + close.size());
            return;
        }
        std::size_t j = i + 1;
        // A backslash takes the next character with it, so \" does not end the literal.
        while (j < code.size() && code[j] != '"' && code[j] != '\n')
            j += code[j] == '\\' ? 2 : 1;
        j = std::min(j, code.size());
        found.push_back({file, at, code.substr(i + 1, j - i - 1)});
        advance(j + 1);
    };
    bool lineStart = true;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '\n') {
            lineStart = true;
            advance(i + 1);
            continue;
        }
        // Leading blanks leave lineStart set, so an indented # counts too. The skip stops at the
        // newline itself, which then sets lineStart again.
        if (lineStart && c == '#') {
            // Preprocessor lines: include paths are no texts.
            advance(code.find('\n', i));
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c)))
            lineStart = false;
        if (code.compare(i, 2, "//") == 0) {
            advance(code.find('\n', i));
        } else if (code.compare(i, 2, "/*") == 0) {
            const std::size_t end = code.find("*/", i + 2);
            // npos is passed on as it is, since npos + 2 would wrap round to 1.
            advance(end == std::string::npos ? end : end + 2);
        } else if (c == '\'') {
            std::size_t j = i + 1;
            while (j < code.size() && code[j] != '\'' && code[j] != '\n')
                j += code[j] == '\\' ? 2 : 1;
            advance(j + 1);
        } else if (c == '"') {
            literal(false);
        } else if (identifierChar(c)) {
            // A whole name or number; one that ends in R right before a quote opens a raw string.
            std::size_t j = i;
            // In a number such as 1'000 the apostrophe is a separator; taken for a character
            // literal, it would swallow the code after it.
            const bool number = std::isdigit(static_cast<unsigned char>(c)) != 0;
            while (j < code.size()
                   && (identifierChar(code[j]) || (number && code[j] == '\'' && j + 1 < code.size() && identifierChar(code[j + 1]))))
                ++j;
            const bool raw = code[j - 1] == 'R' && j < code.size() && code[j] == '"';
            advance(j);
            if (raw)
                literal(true);
        } else {
            advance(i + 1);
        }
    }
}

} // namespace

std::vector<SourceText> stringLiterals(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps results the same between runs.
    std::sort(files.begin(), files.end());
    std::vector<SourceText> found;
    for (const auto& file : files)
        scan(file, found);
    return found;
}

bool looksLikeProse(const std::string& literal)
{
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (static_cast<unsigned char>(literal[i]) >= 0x80)
            return true;
        if (literal[i] == '\\' && i + 1 < literal.size() && literal[i + 1] == 'u')
            return true;
        if (literal[i] == ' ' && i > 0 && letter(literal[i - 1])) {
            std::size_t j = i;
            while (j < literal.size() && literal[j] == ' ')
                ++j;
            if (j < literal.size() && std::isalnum(static_cast<unsigned char>(literal[j])))
                return true;
        }
    }
    return false;
}

} // namespace rz::test
