// The announcement page's rules without a window: the usage text of a greeting, the template
// rules (one copy per title, the hold music's pause), the picker's selection and warning for
// ids of greetings that are gone, and the action a rule's editor corrects.
#include "ui/settings/announcements/GreetingUsage.h"
#include "ui/settings/announcements/RuleEditorRules.h"
#include "ui/settings/announcements/TemplateRules.h"

#include <gtest/gtest.h>

namespace rz::test {
namespace announcement_rules_test {

// The id is left to Greeting's own default, and the tests below depend on it being distinct and
// not null: two greetings with the same title are told apart by id alone.
Greeting greetingNamed(const QString& name, Greeting::Source source = Greeting::Source::imported, double duration = 0)
{
    Greeting g;
    g.name = name;
    g.fileName = QStringLiteral("ansage.wav");
    g.source = source;
    g.duration = duration;
    return g;
}

// Throws on an unknown title, so a renamed template fails its test instead of leaving the caller
// without a reference. The reference points into the list behind GreetingTemplate::all() and is
// used after the loop, so that list has to outlive the call.
const GreetingTemplate& templateTitled(const QString& title)
{
    for (const GreetingTemplate& entry : GreetingTemplate::all()) {
        if (entry.title == title)
            return entry;
    }
    throw std::runtime_error("no such template");
}

// Each case starts from default settings and changes only what its name says. The usage text lists
// a greeting only where the id matches and the use is switched on; either one alone gives an empty
// text.
TEST(GreetingUsage, NamesTheSwitchedOnUsesInTheirFixedOrder)
{
    const QUuid mine = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    struct Case {
        const char* what;
        // Applied to a fresh AnnouncementSettings in the loop, so nothing carries over from one
        // case to the next.
        std::function<void(AnnouncementSettings&)> set;
        QString usage;
    };
    // A rule is written as its switch, its greeting's id and its action. The expected texts begin
    // with the separator dot because usage() brings it along; a greeting without uses therefore
    // adds nothing, not even a separator.
    const Case cases[] = {
        {"nothing uses it", [](AnnouncementSettings&) {}, QString()},
        {"a rule that is off", [&](AnnouncementSettings& s) { s.immediate = {false, mine, AnnouncementAction::ringThrough}; }, QString()},
        {"the immediate rule", [&](AnnouncementSettings& s) { s.immediate = {true, mine, AnnouncementAction::ringThrough}; },
         QStringLiteral(" · aktiv: sofort")},
        {"another greeting's rule", [&](AnnouncementSettings& s) { s.busy = {true, other, AnnouncementAction::record}; }, QString()},
        {"hold music switched off", [&](AnnouncementSettings& s) { s.holdGreetingID = mine; }, QString()},
        {"every use, set in reverse",
         [&](AnnouncementSettings& s) {
             // The assignments run from hold music back to the immediate rule, while the expected
             // text runs from sofort to Wartemusik. The three rules also carry different actions,
             // none of which shows up in the text.
             s.holdMusicEnabled = true;
             s.holdGreetingID = mine;
             s.busy = {true, mine, AnnouncementAction::record};
             s.noAnswer = {true, mine, AnnouncementAction::hangUp};
             s.immediate = {true, mine, AnnouncementAction::record};
         },
         QStringLiteral(" · aktiv: sofort, nicht rangehen, besetzt, Wartemusik")},
        {"a rule without a greeting", [](AnnouncementSettings& s) { s.noAnswer = {true, std::nullopt, AnnouncementAction::record}; },
         QString()},
    };
    for (const Case& c : cases) {
        AnnouncementSettings settings;
        c.set(settings);
        EXPECT_EQ(GreetingUsage::usage(mine, settings), c.usage) << c.what;
    }
}

TEST(GreetingUsage, TheDetailLineJoinsSourceDurationAndUsage)
{
    // Durations are seconds shown as minutes and two-digit seconds: 12 becomes 0:12, 65.4 loses
    // its fraction and becomes 1:05, and 120 becomes 2:00.
    Greeting recorded = greetingNamed(QStringLiteral("Morgens"), Greeting::Source::recorded, 12);
    Greeting imported = greetingNamed(QStringLiteral("Musik"), Greeting::Source::imported, 65.4);
    Greeting spoken = greetingNamed(QStringLiteral("Text"), Greeting::Source::speech, 120);
    AnnouncementSettings settings;
    // Only the imported greeting is in use, and twice, so its line ends with both uses while the
    // other two end right after the duration.
    settings.immediate = {true, imported.id, AnnouncementAction::ringThrough};
    settings.holdMusicEnabled = true;
    settings.holdGreetingID = imported.id;
    EXPECT_EQ(GreetingUsage::detailLine(recorded, settings), QStringLiteral("Aufgenommen · 0:12"));
    EXPECT_EQ(GreetingUsage::detailLine(imported, settings), QStringLiteral("Datei · 1:05 · aktiv: sofort, Wartemusik"));
    EXPECT_EQ(GreetingUsage::detailLine(spoken, settings), QStringLiteral("Vorgelesen · 2:00"));
}

TEST(TemplateRules, AGreetingCountsAsATemplateByItsExactTitleOnly)
{
    // The title is written with a dash, not a hyphen, and has to match a built-in template
    // exactly, or templateTitled() throws.
    const GreetingTemplate& welcome = templateTitled(QStringLiteral("Willkommen – Frau 1"));
    // Two greetings share the template's title but differ in source: the source plays no part in
    // the match.
    Greeting first = greetingNamed(QStringLiteral("Willkommen – Frau 1"), Greeting::Source::recorded);
    Greeting second = greetingNamed(QStringLiteral("Willkommen – Frau 1"));
    struct Case {
        const char* what;
        QList<Greeting> greetings;
        std::optional<QUuid> existing;
    };
    // The comparison is exact, with no trimming, no case folding and no swapping of dash and
    // hyphen. With several copies the first in list order wins, whatever stands before it under
    // another title.
    const Case cases[] = {
        {"empty library", {}, std::nullopt},
        {"the same title, even recorded by the user", {greetingNamed(QStringLiteral("Anders")), first}, first.id},
        {"the first of two copies", {first, second}, first.id},
        {"a hyphen instead of the dash", {greetingNamed(QStringLiteral("Willkommen - Frau 1"))}, std::nullopt},
        {"another case", {greetingNamed(QStringLiteral("willkommen – frau 1"))}, std::nullopt},
        {"a blank more", {greetingNamed(QStringLiteral("Willkommen – Frau 1 "))}, std::nullopt},
        {"another template's title", {greetingNamed(QStringLiteral("Willkommen – Frau 2"))}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Greeting> found = TemplateRules::existing(welcome, c.greetings);
        // Compares ids, since the title could not tell which of two copies was found. A missing
        // greeting becomes an empty optional, so both outcomes fit one comparison.
        EXPECT_EQ(found ? std::optional<QUuid>(found->id) : std::nullopt, c.existing) << c.what;
    }
}

TEST(TemplateRules, AWelcomeRingsThroughAtOnceAndTouchesNothingElse)
{
    const QUuid welcome = QUuid::createUuid();
    AnnouncementSettings before;
    // Switch, greeting and action all differ from what a welcome needs, so a field that
    // asWelcome() forgot to replace would show in the next comparison.
    before.immediate = {false, QUuid::createUuid(), AnnouncementAction::hangUp};
    before.busy = {true, QUuid::createUuid(), AnnouncementAction::record};
    before.holdPauseSeconds = 0;
    AnnouncementSettings after = TemplateRules::asWelcome(before, welcome);
    EXPECT_EQ(after.immediate, (AnnouncementRule{true, welcome, AnnouncementAction::ringThrough}));
    // Puts the old immediate rule back, so that comparing the whole settings reveals a change to
    // anything else, such as the busy rule or the pause of 0.
    after.immediate = before.immediate;
    EXPECT_EQ(after, before);
}

// A pause of 7 seconds is filled in only if no greeting was set for holding and the pause was 0. A
// pause of 3 stays 3, and a 0 set alongside a greeting counts as a choice and stays 0.
TEST(TemplateRules, HoldMusicGetsItsPauseOnlyWhenComingFromTheMelodyWithoutOne)
{
    const QUuid wait = QUuid::createUuid();
    struct Case {
        const char* what;
        // No id means the built-in melody plays while holding.
        std::optional<QUuid> holdBefore;
        int pauseBefore;
        int pauseAfter;
    };
    const Case cases[] = {
        {"melody, no pause", std::nullopt, 0, 7},
        {"melody, the user's pause", std::nullopt, 3, 3},
        {"another greeting, no pause", QUuid::createUuid(), 0, 0},
        {"another greeting, a pause", QUuid::createUuid(), 12, 12},
        {"the same greeting again, no pause", wait, 0, 0},
    };
    for (const Case& c : cases) {
        AnnouncementSettings before;
        // Switched off beforehand, so the check below shows that asHoldMusic() turns hold music on
        // itself, whichever greeting was set before.
        before.holdMusicEnabled = false;
        before.holdGreetingID = c.holdBefore;
        before.holdPauseSeconds = c.pauseBefore;
        AnnouncementSettings after = TemplateRules::asHoldMusic(before, wait);
        EXPECT_EQ(after.holdPauseSeconds, c.pauseAfter) << c.what;
        EXPECT_EQ(after.holdGreetingID, wait) << c.what;
        EXPECT_TRUE(after.holdMusicEnabled) << c.what;
        EXPECT_EQ(after.immediate, before.immediate) << c.what;
    }
}

TEST(TemplateRules, PurposeAndMissingFile)
{
    EXPECT_EQ(TemplateRules::purpose(GreetingTemplate::Kind::welcome), QStringLiteral("Begrüßung – sofort, wenn jemand anruft"));
    EXPECT_EQ(TemplateRules::purpose(GreetingTemplate::Kind::wait), QStringLiteral("Bitte warten – beim Halten und Verbinden"));
    EXPECT_EQ(TemplateRules::missingText(templateTitled(QStringLiteral("Bitte warten – Mann 2"))),
              QStringLiteral("Die Ansage „Bitte warten – Mann 2“ fehlt in der App."));
}

// Index 0 is the entry for no greeting, so the greeting at list position n has index n + 1. An id
// that is not in the list gives -1, which keeps a lost greeting distinct from one never chosen.
TEST(RuleEditorRules, AnIdOfAGreetingThatIsGoneSelectsNothingAndWarns)
{
    Greeting a = greetingNamed(QStringLiteral("A"));
    Greeting b = greetingNamed(QStringLiteral("B"));
    const QList<Greeting> both{a, b};
    struct Case {
        const char* what;
        QList<Greeting> greetings;
        std::optional<QUuid> id;
        int index;
        bool warning;
    };
    // The warning appears for every index below 1, so also when nothing was chosen. The null id is
    // still an id that is set: it counts as a lost greeting with -1, not as no choice with 0.
    const Case cases[] = {
        {"none chosen", both, std::nullopt, 0, true},
        {"none chosen, empty library", {}, std::nullopt, 0, true},
        {"the first", both, a.id, 1, false},
        {"the second", both, b.id, 2, false},
        {"a deleted one", {b}, a.id, -1, true},
        {"any id in an empty library", {}, b.id, -1, true},
        {"the null id", both, QUuid(), -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleEditorRules::choiceIndex(c.id, c.greetings), c.index) << c.what;
        EXPECT_EQ(RuleEditorRules::missingGreeting(c.id, c.greetings), c.warning) << c.what;
    }
}

// An empty result means there is nothing to correct. Otherwise the replacement is the first
// allowed action, so the order of the allowed list matters.
TEST(RuleEditorRules, AnActionTheEditorDoesNotOfferBecomesItsFirst)
{
    using A = AnnouncementAction;
    const QList<A> all{A::record, A::hangUp, A::ringThrough};
    const QList<A> noRingThrough{A::record, A::hangUp};
    struct Case {
        const char* what;
        A stored;
        QList<A> allowed;
        std::optional<A> corrected;
    };
    // Ring-through is missing from the list of record and hang-up, so it becomes record; record in
    // a list of only hang-up becomes hang-up. An empty list has no first entry to fall back on,
    // and the stored action is left alone.
    const Case cases[] = {
        {"immediate keeps ring-through", A::ringThrough, all, std::nullopt},
        {"busy with ring-through", A::ringThrough, noRingThrough, A::record},
        {"busy with hang-up", A::hangUp, noRingThrough, std::nullopt},
        {"an editor offering one other", A::record, {A::hangUp}, A::hangUp},
        {"an editor offering nothing", A::ringThrough, {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleEditorRules::correctedAction(c.stored, c.allowed), c.corrected) << c.what;
    EXPECT_EQ(RuleEditorRules::actionLabel(A::record), QStringLiteral("Ansage, dann Nachricht aufnehmen"));
    EXPECT_EQ(RuleEditorRules::actionLabel(A::hangUp), QStringLiteral("Nur Ansage, dann auflegen"));
    EXPECT_EQ(RuleEditorRules::actionLabel(A::ringThrough), QStringLiteral("Ansage, dann zu mir durchstellen"));
}

} // namespace announcement_rules_test
} // namespace rz::test
