// The engine's German sentences stand in one file per layer (media/MediaTexts, sip/SIPTexts),
// so that every text the user can read is found, worded and changed in one place. This reads
// every string literal of the engine's sources and fails on German anywhere else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Literal {
    int line;
    std::string text;
};

// The string literals of a C++ source, outside comments and #include lines; escapes are left
// as they are.
std::vector<Literal> literalsOf(const std::string& source)
{
    std::vector<Literal> found;
    int line = 1;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i) - 1;
        } else if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            line += int(std::count(source.begin() + std::ptrdiff_t(i), source.begin() + std::ptrdiff_t(end), '\n'));
            i = end + 1;
        } else if (c == '#' && source.compare(i, 8, "#include") == 0) {
            i = source.find('\n', i) - 1;
        } else if (c == '\'') {
            // A character literal (or a digit separator, which ends the same way soon).
            for (++i; i < source.size() && source[i] != '\'' && source[i] != '\n'; ++i) {
                if (source[i] == '\\')
                    ++i;
            }
        } else if (c == 'R' && source.compare(i, 2, "R\"") == 0) {
            const std::size_t open = source.find('(', i);
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = source.find(close, open);
            found.push_back({line, source.substr(open + 1, end - open - 1)});
            line += int(std::count(source.begin() + std::ptrdiff_t(i), source.begin() + std::ptrdiff_t(end), '\n'));
            i = end + close.size() - 1;
        } else if (c == '"') {
            std::string text;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\')
                    text.push_back(source[i++]);
                text.push_back(source[i]);
            }
            found.push_back({line, text});
        }
    }
    return found;
}

// German by its letters and quotes, or by a word no English text uses. Quotation marks
// alone (the ones quotedName puts around a name) are no sentence.
bool isGerman(const std::string& text)
{
    // Letters: ASCII ones, and the Latin ones whose UTF-8 begins with 0xC3 (ä, ö, ü, ß, …).
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) == 0xC3; };
    if (std::none_of(text.begin(), text.end(), letter))
        return false;
    for (std::string_view mark : {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß", "„", "“", "\\u00E4", "\\u00F6", "\\u00FC", "\\u00DF", "\\u201E", "\\u201C"}) {
        if (text.find(mark) != std::string::npos)
            return true;
    }
    static const std::set<std::string> words = {
        "der", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "einer", "nicht", "kein", "keine", "keinen", "ist",
        "sind", "wird", "wurde", "werden", "hat", "bei", "mit", "von", "zur", "zum", "und", "oder", "nur", "noch", "dich", "dir",
        "sie", "ihr", "auf", "aus", "nach", "vom", "im", "bitte", "anruf", "nummer", "ansage", "nachricht", "besetzt", "unbekannt",
        "erlaubt", "gesperrt", "verweigert", "gefragt", "leer", "gesetzt", "verworfen", "typ", "fehlgeschlagen", "verbunden",
        "antwortet", "teilnehmer", "mikrofon", "lautsprecher", "kopfhörer", "gerät", "datei", "fehler", "konnte", "kann",
    };
    std::string word;
    const auto german = [&] {
        std::string lower = word;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        word.clear();
        return words.contains(lower);
    };
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word.push_back(c);
        } else if (!word.empty() && german()) {
            return true;
        }
    }
    return (!word.empty() && german()) || text == "AN";
}

TEST(EngineTexts, EveryGermanSentenceStandsInItsLayersTextFile)
{
    std::vector<std::string> misplaced;
    std::size_t files = 0;
    for (const char* layer : {"media", "sip"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(RZ_SOURCE_DIR) / "src" / layer)) {
            const fs::path& path = entry.path();
            const std::string name = path.filename().string();
            if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
                continue;
            ++files;
            if (name == "MediaTexts.h" || name == "MediaTexts.cpp" || name == "SIPTexts.h" || name == "SIPTexts.cpp")
                continue;
            std::ifstream in(path);
            std::stringstream source;
            source << in.rdbuf();
            for (const Literal& literal : literalsOf(source.str())) {
                if (isGerman(literal.text))
                    misplaced.push_back(fs::relative(path, RZ_SOURCE_DIR).string() + ":" + std::to_string(literal.line) + ": \"" + literal.text + "\"");
            }
        }
    }
    EXPECT_GT(files, 50u) << "the sources were not found";
    for (const std::string& text : misplaced)
        ADD_FAILURE() << text;
}

TEST(EngineTexts, TheCheckKnowsGermanFromCode)
{
    EXPECT_TRUE(isGerman("Besetzt."));
    EXPECT_TRUE(isGerman("Die FRITZ!Box antwortet nicht."));
    EXPECT_TRUE(isGerman("Anruf fehlgeschlagen: "));
    EXPECT_TRUE(isGerman("\\u201EBenutzername\\u201C"));
    EXPECT_TRUE(isGerman("AN"));
    EXPECT_FALSE(isGerman("„")) << "a quotation mark alone";
    EXPECT_FALSE(isGerman("SIP/2.0"));
    EXPECT_FALSE(isGerman("Content-Type: application/sdp"));
    EXPECT_FALSE(isGerman("SIPClient needs a main-thread hand-off"));
    EXPECT_FALSE(isGerman("G.711 \\u00B5-law (PCMU)"));
    const auto literals = literalsOf("// \"Kommentar ist nicht\"\nauto x = \"a\\\"b\"; char c = '\"'; /* \"und\" */ auto y = R\"(raw)\";\n");
    ASSERT_EQ(literals.size(), 2u);
    EXPECT_EQ(literals[0].text, "a\\\"b");
    EXPECT_EQ(literals[1].text, "raw");
    EXPECT_EQ(literals[1].line, 2);
}

} // namespace
