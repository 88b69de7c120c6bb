// What the quick-action page and its editor show, as tables: a kind's symbol and texts, a
// row's detail and visibility lines, a section's header and the move and delete texts.
#include "ui/settings/QuickActionPage.h"

#include <gtest/gtest.h>

namespace rz {
namespace quick_action_page_test {

// Pins the strings and flags that the page hands out for quick actions, most of them through
// static calls that need no page object. The first test walks the list from kinds() and a local
// table in step, so a kind's position ties its choice text, symbol and greeting flag together. The
// second test makes one page with nothing set up and asks it for row details and greeting choices,
// then checks the texts for visibility, headers and messages. The expected values are the literal
// German texts, so a change of wording has to be made here too.
TEST(QuickActionPage, EveryKindHasItsSymbolChoiceAndTexts)
{
    struct Case {
        const char* kind;
        const char* symbol;
        QString choice;
        bool greeting;
        QString inCallEnd;
    } cases[] = {
        {"record", "recordingtape", QStringLiteral("Ansage abspielen, dann Anrufbeantworter"), true,
         QStringLiteral("Dann endet das Gespräch.")},
        {"hangUp", "phone.down.circle", QStringLiteral("Ansage abspielen, dann auflegen"), true,
         QStringLiteral("danach endet das Gespräch.")},
        {"ringThrough", "phone.arrow.right", QStringLiteral("Ansage abspielen, dann zu mir durchstellen"), true,
         QStringLiteral("danach sprecht ihr ganz normal weiter.")},
        {"forward", "arrow.turn.up.right", QStringLiteral("An eine andere Nummer weiterleiten"), false,
         QStringLiteral("läuft es bei dir weiter und ein Hinweis erscheint.")},
        {"reject", "xmark.circle", QStringLiteral("Ablehnen (Anrufer hört „besetzt“)"), false,
         QStringLiteral("Wirkt im Gespräch wie „Auflegen“.")},
    };
    QStringList kinds = QuickActionPage::kinds();
    // The loop below indexes the table with the position in kinds, so a different length has to
    // stop the test before cases[i] can run past the end.
    ASSERT_EQ(kinds.size(), std::size(cases));
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(kinds.at(i), QString::fromLatin1(c.kind)) << "the picker's order";
        // kindChoices() runs parallel to kinds(): entry 3 has to be the text for "forward",
        // because the picker links the two by position.
        EXPECT_EQ(QuickActionPage::kindChoices().at(i), c.choice);
        EXPECT_EQ(QuickActionPage::symbol(c.kind), QString::fromLatin1(c.symbol));
        EXPECT_EQ(QuickActionPage::needsGreeting(c.kind), c.greeting);
        EXPECT_FALSE(QuickActionPage::explanation(c.kind).isEmpty());
        // The start and the end of the footer are pinned and the words between them are left free.
        // The end is what tells the kinds apart, such as whether the call ends or goes on.
        EXPECT_TRUE(QuickActionPage::inCallFooter(c.kind).startsWith(QStringLiteral("Im laufenden Gespräch: ")));
        EXPECT_TRUE(QuickActionPage::inCallFooter(c.kind).endsWith(c.inCallEnd));
    }
    // A kind this version does not know shows nothing rather than another kind's texts.
    for (const char* unknown : {"teleport", "Record", ""}) {
        // "Record" differs from "record" in one capital letter, so this also shows that a kind is
        // matched with its case. An empty kind counts as unknown.
        EXPECT_EQ(QuickActionPage::symbol(unknown), QString());
        EXPECT_EQ(QuickActionPage::explanation(unknown), QString());
        EXPECT_FALSE(QuickActionPage::needsGreeting(unknown));
    }
}

TEST(QuickActionPage, RowsAndSectionsSayWhatTheyHold)
{
    QuickActionPage page;
    EXPECT_EQ(page.detail("reject", "030", ""), QStringLiteral("Ablehnen"));
    // The number goes into the text untrimmed: the blank before 030 makes two blanks after "an",
    // and the one after 123 stays at the end.
    EXPECT_EQ(page.detail("forward", " 030 123 ", ""), QStringLiteral("Weiterleiten an  030 123 "));
    // An empty greeting id leaves the quotes empty, and the row still appears with its kind.
    EXPECT_EQ(page.detail("hangUp", "", ""), QStringLiteral("Ansage, dann auflegen · Ansage „“"));
    EXPECT_EQ(page.detail("record", "", ""), QStringLiteral("Ansage + Anrufbeantworter · Ansage „“"));
    EXPECT_EQ(page.detail("ringThrough", "", ""), QStringLiteral("Ansage, dann zu mir · Ansage „“"));

    struct Where {
        bool ringing, waiting, inCall;
        QString text;
    } where[] = {
        {true, true, true, QStringLiteral("Sichtbar: beim Klingeln, beim Anklopfen, im Gespräch")},
        {true, false, true, QStringLiteral("Sichtbar: beim Klingeln, im Gespräch")},
        {false, true, false, QStringLiteral("Sichtbar: beim Anklopfen")},
        {false, false, false, QStringLiteral("Nirgends sichtbar")},
    };
    // The places keep a fixed order and are joined by commas. With waiting off, the line goes
    // straight from "beim Klingeln" to "im Gespräch"; with all three off, a sentence of its own
    // replaces the list.
    for (const Where& w : where)
        EXPECT_EQ(QuickActionPage::whereShown(w.ringing, w.waiting, w.inCall), w.text);

    // The section index counts from 0 and is shown from 1.
    EXPECT_EQ(QuickActionPage::sectionHeader(0, 3, 20), QStringLiteral("Abschnitt 1 · 3 von 20 Knöpfen"));
    // A section may hold more buttons than the limit, for example after the limit was lowered. The
    // header shows the true count, 8 of 5, and does not cap it.
    EXPECT_EQ(QuickActionPage::sectionHeader(0, 8, 5), QStringLiteral("Abschnitt 1 · 8 von 5 Knöpfen"));
    EXPECT_EQ(QuickActionPage::deleteMessage("Privat", 3), QStringLiteral("„Privat“ und seine 3 Knöpfe werden entfernt."));
    EXPECT_EQ(QuickActionPage::moveTitle("Kunden"), QStringLiteral("In „Kunden“ verschieben"));
    // A section without a name gets "Abschnitt" in its place, so the menu entry never shows empty
    // quotes.
    EXPECT_EQ(QuickActionPage::moveTitle(""), QStringLiteral("In „Abschnitt“ verschieben"));
    EXPECT_EQ(QuickActionPage::limitLabel(1), QStringLiteral("Höchstens 1 Knöpfe je Abschnitt"));

    // Without greetings the picker knows only its first entry.
    EXPECT_EQ(page.choiceIndex(""), 0);
    // An id that is in no entry gives -1, which keeps it apart from index 0, the entry for the
    // empty id.
    EXPECT_EQ(page.choiceIndex("6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"), -1);
    EXPECT_EQ(page.choiceId(0), QString());
    // An index past the last entry gives an empty id too, the same answer as entry 0.
    EXPECT_EQ(page.choiceId(1), QString());
}

} // namespace quick_action_page_test
} // namespace rz
