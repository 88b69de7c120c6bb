// The arrows of the house point one way: what a lower layer includes never reaches up into a
// layer built on it. These checks read the sources, so a wrong include fails here and not
// only when a later change turns it into a cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rz {
namespace {

namespace fs = std::filesystem;

const fs::path sources = fs::path(RZ_SOURCE_DIR) / "src";

struct Include {
    fs::path file;
    int line = 0;
    std::string header; // as written between the quotes
};

// The quoted includes of every .h and .cpp file under `folder`.
std::vector<Include> includesUnder(const fs::path& folder)
{
    std::vector<Include> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
            continue;
        std::ifstream in(path);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            const std::size_t start = text.find_first_not_of(" \t");
            if (start == std::string::npos || text.compare(start, 8, "#include") != 0)
                continue;
            const std::size_t open = text.find('"', start);
            const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
            if (close != std::string::npos)
                found.push_back({path, line, text.substr(open + 1, close - open - 1)});
        }
    }
    return found;
}

struct LayerRule {
    const char* folder;    // under src/
    const char* forbidden; // a prefix of the included path
    const char* why;
};

const char* const domainsTakeTheirContext = "a domain of the store reaches the store through StoreContext only";

// Each row: a folder whose files may not include what lies under the prefix.
const LayerRule layerRules[] = {
    {"app", "ui/", "the shell lies beneath the windows; only the program (src/program) joins them"},
    // The store's domains take its services through StoreContext and each other through
    // their constructors; reaching the whole store hides cycles between them.
    {"store/contacts", "store/PhoneStore.h", domainsTakeTheirContext},
    {"store/history", "store/PhoneStore.h", domainsTakeTheirContext},
    {"store/messages", "store/PhoneStore.h", domainsTakeTheirContext},
    {"store/greetings", "store/PhoneStore.h", domainsTakeTheirContext},
    {"store/blocking", "store/PhoneStore.h", domainsTakeTheirContext},
    {"store/settings", "store/PhoneStore.h", domainsTakeTheirContext},
    {"store/account", "store/PhoneStore.h", domainsTakeTheirContext},
};

TEST(SourceLayers, NoFolderIncludesALayerAboveIt)
{
    for (const LayerRule& rule : layerRules) {
        const fs::path folder = sources / rule.folder;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const Include& include : includesUnder(folder)) {
            EXPECT_NE(include.header.rfind(rule.forbidden, 0), 0u)
                << fs::relative(include.file, sources).string() << ":" << include.line << " includes \"" << include.header
                << "\": " << rule.why;
        }
    }
}

// The phone controller only joins the objects of its concerns (the calls, the line, the audio
// side, the incoming-call plan); a header that grows past this says a concern is moving back
// into it instead of into an object of its own.
TEST(SourceLayers, ThePhoneControllerStaysAJoinOfItsObjects)
{
    constexpr int mostLines = 300;
    std::ifstream in(sources / "calls" / "PhoneController.h");
    ASSERT_TRUE(in) << "src/calls/PhoneController.h";
    int lines = 0;
    for (std::string text; std::getline(in, text);)
        ++lines;
    EXPECT_LE(lines, mostLines) << "src/calls/PhoneController.h has " << lines << " lines";
}

} // namespace
} // namespace rz
