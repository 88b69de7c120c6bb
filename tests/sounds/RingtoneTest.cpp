/*
 * Pins what the rest of the program and the user see of the ringtone list: its order, the raw
 * value of each tone, and its German title and subtitle. The raw values are checked in both
 * directions, from tone to text and back, and unknown text must yield nothing. The fixed texts are
 * compared with a table, while those of the system tone are built from the distribution's name at
 * run time.
 */
#include "platform/desktop/DistributionName.h"
#include "sounds/Ringtone.h"
#include "store/records/RawEnum.h"

#include <gtest/gtest.h>

namespace rz {
namespace ringtone_test {

TEST(Ringtone, ListsTheTwentyTwoTonesInTheOrderOfTheSettings)
{
    // Joined into one string, a missing, renamed, added or moved tone shows up in a single
    // comparison that prints both lists.
    QStringList names;
    for (Ringtone tone : allCases<Ringtone>())
        names << rawValue(tone);
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(),
              "softBell marimba harp deepGong warmRing dream eveningBells windChimes singingBowl celesta vibraphone "
              "kalimba guitar softPiano woodDrum morning harborBell musicBox softPulse organ oldPhone system");
}

TEST(Ringtone, RawValuesRoundTripExactly)
{
    for (Ringtone tone : allCases<Ringtone>())
        EXPECT_EQ(fromRawValue<Ringtone>(rawValue(tone)), tone) << rawValue(tone).toStdString();
    // Near misses: matching is case-sensitive, does not trim spaces and has no fallback tone, so
    // each of these, the empty text included, gives nullopt.
    for (const char* other : {"SoftBell", "", "softbell", " softBell", "Submarine"})
        EXPECT_EQ(fromRawValue<Ringtone>(QString::fromUtf8(other)), std::nullopt) << other;
}

TEST(Ringtone, HasAGermanTitleAndDescriptionEach)
{
    // The expected texts are UTF-8 literals, which is why title() and subtitle() are converted
    // with toStdString(), also UTF-8, before comparing; umlauts then match byte for byte.
    struct Case {
        Ringtone tone;
        const char* title;
        const char* subtitle;
    };
    // Ringtone::system is absent because its texts depend on the machine; the next test covers it.
    // The loop sees only the tones listed here, so a new tone needs its own row.
    for (const Case& c : {
             Case{Ringtone::softBell, "Sanfte Glocke", "Weiche Glockentöne, ruhig absteigend"},
             Case{Ringtone::marimba, "Holz-Marimba", "Warme Holztöne, kleine Melodie"},
             Case{Ringtone::harp, "Harfe", "Gezupfte Saiten, sehr angenehm"},
             Case{Ringtone::deepGong, "Tiefer Gong", "Tief und dumpf, mit langem Nachklang"},
             Case{Ringtone::warmRing, "Warmes Klingeln", "Klassisches Telefonklingeln, aber gedämpft"},
             Case{Ringtone::dream, "Traumklang", "Langsam anschwellende Klangflächen"},
             Case{Ringtone::eveningBells, "Abendglocken", "Tiefe Kirchenglocken, langsam absteigend"},
             Case{Ringtone::windChimes, "Windspiel", "Leise Klangstäbe im Wind"},
             Case{Ringtone::singingBowl, "Klangschale", "Tiefer, schwebender Ton wie eine Klangschale"},
             Case{Ringtone::celesta, "Celesta", "Zarte Glöckchen-Melodie"},
             Case{Ringtone::vibraphone, "Vibraphon", "Weich schwingende Metallplatten"},
             Case{Ringtone::kalimba, "Kalimba", "Afrikanisches Daumenklavier, fröhlich und weich"},
             Case{Ringtone::guitar, "Gitarre", "Sanft angeschlagene Akkorde"},
             Case{Ringtone::softPiano, "Klavier sanft", "Ruhige Klaviertöne"},
             Case{Ringtone::woodDrum, "Holztrommel", "Tiefer, warmer Trommel-Rhythmus"},
             Case{Ringtone::morning, "Morgenstimmung", "Aufsteigende, helle Klangflächen"},
             Case{Ringtone::harborBell, "Hafenglocke", "Eine tiefe, weit tragende Glocke"},
             Case{Ringtone::musicBox, "Spieluhr", "Kleine Melodie, gedämpft wie aus einer Holzkiste"},
             Case{Ringtone::softPulse, "Sanfter Puls", "Ruhiger Herzschlag, sehr dezent"},
             Case{Ringtone::organ, "Orgel leise", "Warmer, gehaltener Orgelakkord"},
             Case{Ringtone::oldPhone, "Altes Telefon", "Klassische Telefonglocke, aber weich gedämpft"},
         }) {
        EXPECT_EQ(title(c.tone).toStdString(), c.title);
        EXPECT_EQ(subtitle(c.tone).toStdString(), c.subtitle);
    }
}

TEST(Ringtone, TheSystemToneNamesTheDistributionAndTheThemeSoundItPlays)
{
    // Read from the running system, so the expected texts fit whichever distribution the test runs
    // on.
    const QString distribution = DistributionName::current();
    // An empty name would let the two comparisons below pass with the distribution missing from
    // both sides.
    ASSERT_FALSE(distribution.isEmpty());
    EXPECT_EQ(title(Ringtone::system), distribution + QStringLiteral(" „phone-incoming-call“"));
    EXPECT_EQ(subtitle(Ringtone::system), QStringLiteral("Der Standardton von ") + distribution);
}

} // namespace ringtone_test
} // namespace rz
