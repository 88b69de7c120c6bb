// The media layer's German texts all live in MediaTexts, so that they can be read, checked
// and changed in one place.
#include "support/SourceTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace rz {
namespace {

TEST(MediaTexts, NoTextForTheUserOutsideTheTextFile)
{
    const std::filesystem::path media = std::filesystem::path(RZ_SOURCE_DIR) / "src" / "media";
    // The text file itself, and the German quotation marks that quotedName puts around names.
    const std::set<std::filesystem::path> allowed{media / "MediaTexts.h", media / "MediaTexts.cpp", media / "base" / "QuotedName.h"};
    const auto literals = test::stringLiterals(media);
    ASSERT_GT(literals.size(), 100u) << "the sources were not found or not read";
    for (const auto& literal : literals) {
        if (allowed.contains(literal.file))
            continue;
        EXPECT_FALSE(test::looksLikeProse(literal.text)) << literal.file.string() << ":" << literal.line << ": \"" << literal.text << "\"";
    }
}

TEST(MediaTexts, TheCheckTellsProseFromKeysAndFormats)
{
    for (const char* prose : {"Kein Mikrofon gefunden.", "Gerät", "\\u00B5-law", "– (noch unbekannt)", "„", "Eingang 1 von "})
        EXPECT_TRUE(test::looksLikeProse(prose)) << prose;
    for (const char* key : {"appleVoiceProcessing", "fmt ", "%.0f", "reziziriza.rtp", "a=rtpmap:", "G722", "device.bus", ""})
        EXPECT_FALSE(test::looksLikeProse(key)) << key;
}

} // namespace
} // namespace rz
