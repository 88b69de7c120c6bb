/*
 * Checks the table of built-in greetings and the MP3 files behind it. The first test fixes the
 * ids, titles and order; the second follows each entry through url() to its file and decodes it as
 * telephone audio; the last covers an id without a file.
 */
#include "media/sound/TelephoneAudio.h"
#include "sounds/GreetingTemplate.h"
#include "sounds/SoundTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace rz {
namespace greeting_template_test {

TEST(GreetingTemplates, FourWelcomeThenFourWaitInTableOrder)
{
    const auto& all = GreetingTemplate::all();
    // Fatal on a mismatch, because the loop below indexes the eight expected pairs by positions in
    // this table.
    ASSERT_EQ(all.size(), 8u);
    const std::vector<std::pair<QString, QString>> expected{
        {"tamber-willkommen-frau-1", "Willkommen – Frau 1"}, {"tamber-willkommen-frau-2", "Willkommen – Frau 2"},
        {"tamber-willkommen-mann-1", "Willkommen – Mann 1"}, {"tamber-willkommen-mann-2", "Willkommen – Mann 2"},
        {"tamber-geduld-frau-1", "Bitte warten – Frau 1"},   {"tamber-geduld-frau-2", "Bitte warten – Frau 2"},
        {"tamber-geduld-mann-1", "Bitte warten – Mann 1"},   {"tamber-geduld-mann-2", "Bitte warten – Mann 2"},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, expected[i].first);
        EXPECT_EQ(all[i].title, expected[i].second);
        // Indices 0 to 3 are welcomes, 4 to 7 are wait messages.
        EXPECT_EQ(all[i].kind, i < 4 ? GreetingTemplate::Kind::welcome : GreetingTemplate::Kind::wait);
    }
}

TEST(GreetingTemplates, EachFileLiesBesideTheProgramAndDecodes)
{
    test::TempDir dir("rz-templates");
    std::set<std::string> contents;
    for (const GreetingTemplate& greeting : GreetingTemplate::all()) {
        SCOPED_TRACE(greeting.id.toStdString());
        auto url = greeting.url();
        // Fatal because the checks below dereference the path.
        ASSERT_TRUE(url) << "built with the program";
        EXPECT_EQ(url->filename(), greeting.id.toStdString() + ".mp3");
        EXPECT_EQ(url->parent_path().filename(), "Ansagen");
        const double seconds = TelephoneAudio::duration(*url);
        // A welcome must last more than 8 s, a wait message more than 3 s; both stay under 20 s.
        EXPECT_GT(seconds, greeting.kind == GreetingTemplate::Kind::welcome ? 8.0 : 3.0);
        EXPECT_LT(seconds, 20.0);
        const TelephoneAudio::Samples samples = TelephoneAudio::telephoneSamples(*url);
        // Sample count over sample rate gives seconds, so decoding that stops early shows up as a
        // difference from the reported duration.
        EXPECT_NEAR(double(samples.size()) / TelephoneAudio::sampleRate, seconds, 0.2);
        EXPECT_EQ(test::runTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                 url->string()},
                                dir / (greeting.id.toStdString() + ".log")),
                  "mp3");
        // Equal contents collapse in the set, so one recording shipped under two ids would leave 7
        // entries.
        contents.insert(test::readBytes(*url));
    }
    EXPECT_EQ(contents.size(), 8u) << "eight different recordings";
}

TEST(GreetingTemplates, AnUnknownTemplateHasNoFile)
{
    // Built by hand, not taken from the table, so the id has no file although the entry itself is
    // well formed.
    GreetingTemplate missing{"tamber-gibt-es-nicht", "Fehlt", GreetingTemplate::Kind::wait};
    EXPECT_EQ(missing.url(), std::nullopt);
}

} // namespace greeting_template_test
} // namespace rz
