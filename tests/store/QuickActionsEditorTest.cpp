// The quick-action page's changes as tables at their limits, the cleaning of captions and
// numbers, and a damaged stored value that loads, shows what is valid and stays on disk
// until the user changes something.
#include "StoreFixture.h"

#include "store/files/JsonFields.h"
#include "store/settings/QuickActionsEditor.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace rz {
namespace quick_actions_editor_test {

using Change = QuickActionsEditor::Change;
using Layout = QList<QStringList>; // the captions of each section's buttons, in order

// Sections "S0", "S1", … holding the buttons "S0.B0", "S0.B1", …, as many as `buttons` says.
QuickActionSettings withSections(const QList<int>& buttons, int maxPerSection = 20)
{
    QuickActionSettings settings;
    // The limit is only noted here, not applied to the sections below, so withSections({1, 3}, 2)
    // gives a section that already holds one button more than allowed.
    settings.maxPerSection = maxPerSection;
    // Starting from an empty list makes the result depend on the given counts alone: no counts
    // give no sections, which the first row of the section table needs.
    settings.sections.clear();
    for (qsizetype s = 0; s < buttons.size(); ++s) {
        QuickActionSection section;
        section.name = QStringLiteral("S%1").arg(s);
        for (int b = 0; b < buttons.at(s); ++b) {
            QuickAction action;
            action.alias = QStringLiteral("S%1.B%2").arg(s).arg(b);
            action.kind = QuickActionKind::reject;
            section.actions.append(action);
        }
        settings.sections.append(section);
    }
    return settings;
}

QStringList namesOf(const QuickActionSettings& settings)
{
    QStringList names;
    for (const QuickActionSection& s : settings.sections)
        names.append(s.name);
    return names;
}

// An empty section adds an empty list rather than nothing, so {{}, {"S0.B0"}} tells a section that
// lost its last button from one that was removed.
Layout layoutOf(const QuickActionSettings& settings)
{
    Layout layout;
    for (const QuickActionSection& s : settings.sections) {
        QStringList captions;
        for (const QuickAction& a : s.actions)
            captions.append(a.alias);
        layout.append(captions);
    }
    return layout;
}

// withSections sets no ids of its own, so the tables cannot name them. An operation takes them by
// position from the settings it is given, and the index must exist.
QUuid section(const QuickActionSettings& s, int index)
{
    return s.sections.at(index).id;
}

QUuid button(const QuickActionSettings& s, int sectionIndex, int index)
{
    return s.sections.at(sectionIndex).actions.at(index).id;
}

// One row of the section table. The operation gets both the editor and the settings it was built
// from, since the ids it passes must be those of that very value. As empty names mean no new
// value, a row cannot expect a stored list without sections.
struct SectionCase {
    const char* name;
    QList<int> buttons;
    std::function<Change(const QuickActionsEditor&, const QuickActionSettings&)> operation;
    QStringList names; // empty: nothing is stored
    QString refusal;
};

TEST(QuickActionsEditor, ChangesSectionsWithinTheirLimits)
{
    const QString tenAtMost = QStringLiteral("Es können höchstens 10 Abschnitte sein.");
    auto add = [](const QuickActionsEditor& e, const QuickActionSettings&) { return e.addSection(); };
    // Rows with neither names nor a refusal expect that nothing happens: removing the only
    // section, moving past either end or by five places, and an unknown id give no new value and
    // no message. The eleventh section is the one row with a message.
    const SectionCase cases[] = {
        {"none yet: the first is Abschnitt 1", {}, add, {"Abschnitt 1"}, {}},
        {"the name counts the sections there are", {0, 0}, add, {"S0", "S1", "Abschnitt 3"}, {}},
        {"the tenth", {0, 0, 0, 0, 0, 0, 0, 0, 0}, add,
         {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "Abschnitt 10"}, {}},
        {"an eleventh is refused", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, add, {}, tenAtMost},
        {"the only section stays", {3},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.removeSection(section(s, 0)); }, {}, {}},
        {"a section with buttons goes with them", {3, 0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.removeSection(section(s, 0)); }, {"S1"}, {}},
        {"the last of two", {0, 2},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.removeSection(section(s, 1)); }, {"S0"}, {}},
        {"an unknown section is not removed", {0, 0},
         [](const QuickActionsEditor& e, const QuickActionSettings&) { return e.removeSection(QUuid::createUuid()); }, {}, {}},
        {"the first cannot go up", {0, 0, 0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveSection(section(s, 0), -1); }, {}, {}},
        {"the first goes down", {0, 0, 0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveSection(section(s, 0), 1); },
         {"S1", "S0", "S2"}, {}},
        {"the last goes up", {0, 0, 0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveSection(section(s, 2), -1); },
         {"S0", "S2", "S1"}, {}},
        {"the last cannot go down", {0, 0, 0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveSection(section(s, 2), 1); }, {}, {}},
        {"a step beyond the list", {0, 0, 0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveSection(section(s, 0), 5); }, {}, {}},
        {"a name of 35 characters keeps 30, untrimmed", {0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             // The leading blank counts: up to and including the blank after "aus" there are 28
             // characters, and "Be" makes 30. A renamed section keeps that blank, whereas a saved
             // button's caption is trimmed.
             return e.renameSection(section(s, 0), QStringLiteral(" Kunden und Lieferanten aus Berlin!"));
         },
         {" Kunden und Lieferanten aus Be"}, {}},
        {"a name with emoji is cut between characters", {0},
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             // 29 letters, a family and a flag are 31 characters. The family is the 30th and stays
             // whole although it takes 11 UTF-16 units, so the kept name is 40 units long; the
             // flag is dropped.
             return e.renameSection(section(s, 0), QString(29, u'x') + QStringLiteral("👨‍👩‍👧‍👦🇩🇪"));
         },
         {QString(29, u'x') + QStringLiteral("👨‍👩‍👧‍👦")}, {}},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuickActionSettings start = withSections(c.buttons);
        Change change = c.operation(QuickActionsEditor(start), start);
        // This runs before the branch, so a row without a refusal also fails when a message comes
        // with the change.
        EXPECT_EQ(change.refusal, c.refusal);
        if (c.names.isEmpty()) {
            EXPECT_FALSE(change.next.has_value());
            continue;
        }
        // Stops the test here when there is no value, because the lines below dereference it; the
        // rows after this one then do not run.
        ASSERT_TRUE(change.next.has_value());
        EXPECT_EQ(namesOf(*change.next), c.names);
        // A section keeps its buttons and its id through every change.
        for (const QuickActionSection& kept : change.next->sections) {
            auto before = std::find_if(start.sections.begin(), start.sections.end(),
                                       [&](const QuickActionSection& s) { return s.id == kept.id; });
            // A section without a counterpart in the starting value is the one just added, which
            // has to come empty and not collapsed.
            if (before != start.sections.end())
                EXPECT_EQ(kept.actions, before->actions);
            else
                EXPECT_TRUE(kept.actions.isEmpty() && !kept.collapsed);
        }
    }
}

// One row of the button table. The limit may be lower than one of the button counts, which is how
// a section over its limit is set up. Only an outer list without entries means that nothing is
// stored; {{}, {"S0.B0"}} expects two sections, the first one empty.
struct ButtonCase {
    const char* name;
    QList<int> buttons;
    int maxPerSection;
    std::function<Change(const QuickActionsEditor&, const QuickActionSettings&)> operation;
    Layout layout; // empty: nothing is stored
    QString refusal;
};

// Copies a button with its id and gives it another caption, so that saveAction takes it for the
// existing one and puts it back in its place.
QuickAction edited(const QuickActionSettings& s, int sectionIndex, int index, const QString& alias)
{
    QuickAction a = s.sections.at(sectionIndex).actions.at(index);
    a.alias = alias;
    return a;
}

// A button whose id no section in the settings holds, so saveAction adds it at the end. Its kind
// needs no forward number, which leaves the section and its limit as the grounds for a refusal.
QuickAction fresh(const QString& alias)
{
    QuickAction a;
    a.alias = alias;
    a.kind = QuickActionKind::reject;
    return a;
}

TEST(QuickActionsEditor, MovesAndSavesButtonsWithinTheirLimits)
{
    // The text carries the section's name and the limit, so it fits only rows whose target is S1
    // with a limit of 2.
    const QString fullS1 = QStringLiteral("In „S1“ ist kein Platz mehr: höchstens 2 Knöpfe je Abschnitt.");
    const ButtonCase cases[] = {
        {"the first cannot go up", {3}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveAction(section(s, 0), button(s, 0, 0), -1); },
         {}, {}},
        {"the first goes down", {3}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveAction(section(s, 0), button(s, 0, 0), 1); },
         {{"S0.B1", "S0.B0", "S0.B2"}}, {}},
        {"the last goes up", {3}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveAction(section(s, 0), button(s, 0, 2), -1); },
         {{"S0.B0", "S0.B2", "S0.B1"}}, {}},
        {"the last cannot go down", {3}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveAction(section(s, 0), button(s, 0, 2), 1); },
         {}, {}},
        {"a button of another section is not moved", {1, 1}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.moveAction(section(s, 0), button(s, 1, 0), 1); },
         {}, {}},
        {"across: lands at the end", {2, 1}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             return e.moveActionToSection(button(s, 0, 0), section(s, 0), section(s, 1));
         },
         {{"S0.B1"}, {"S1.B0", "S0.B0"}}, {}},
        {"across: the last button leaves its section empty", {1, 0}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             return e.moveActionToSection(button(s, 0, 0), section(s, 0), section(s, 1));
         },
         {{}, {"S0.B0"}}, {}},
        {"across: into a full section is refused with its message", {1, 2}, 2,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             // S1 holds 2 of 2, so one more would break the limit. The source is left alone too,
             // as no new value comes back.
             return e.moveActionToSection(button(s, 0, 0), section(s, 0), section(s, 1));
         },
         {}, fullS1},
        {"across: into a section over a lowered limit", {1, 3}, 2,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             // Here S1 holds 3 of 2. A test for exactly full would let this move through, so the
             // room has to be judged as fewer than the limit.
             return e.moveActionToSection(button(s, 0, 0), section(s, 0), section(s, 1));
         },
         {}, QStringLiteral("In „S1“ ist kein Platz mehr: höchstens 2 Knöpfe je Abschnitt.")},
        {"across: out of a full section into one with room", {2, 1}, 2,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             // Only the target's room counts: S0 is at 2 of 2 and may give a button away, and S1
             // goes from 1 to 2.
             return e.moveActionToSection(button(s, 0, 1), section(s, 0), section(s, 1));
         },
         {{"S0.B0"}, {"S1.B0", "S0.B1"}}, {}},
        {"across: into its own section", {2}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             // Source and target are the same section. There is room for 20, so the missing change
             // comes from that and not from the limit, and there is no message.
             return e.moveActionToSection(button(s, 0, 0), section(s, 0), section(s, 0));
         },
         {}, {}},
        {"remove a button", {3}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.removeAction(section(s, 0), button(s, 0, 1)); },
         {{"S0.B0", "S0.B2"}}, {}},
        {"save: a new button at the end", {1}, 2,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.saveAction(section(s, 0), fresh("Neu")); },
         {{"S0.B0", "Neu"}}, {}},
        {"save: a new button into a full section is refused", {2, 2}, 2,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) { return e.saveAction(section(s, 1), fresh("Neu")); },
         {}, fullS1},
        {"save: an edited button in place, also in a section over the limit", {0, 3}, 2,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             // S1 has 3 of 2, yet an edit adds no button and is therefore accepted. The caption
             // also shows that saveAction cleans what it stores: the blanks around Mitte are gone.
             return e.saveAction(section(s, 1), edited(s, 1, 1, QStringLiteral("  Mitte  ")));
         },
         {{}, {"S1.B0", "Mitte", "S1.B2"}}, {}},
        {"save: into a section that is gone", {1}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings&) { return e.saveAction(QUuid::createUuid(), fresh("Neu")); },
         {}, QStringLiteral("Den Abschnitt gibt es nicht mehr – der Knopf wurde nicht gespeichert.")},
        {"save: a forward number with letters", {0}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings& s) {
             QuickAction a = fresh("Blumen");
             a.kind = QuickActionKind::forward;
             a.forwardNumber = QStringLiteral("0800 FLOWERS");
             return e.saveAction(section(s, 0), a);
         },
         {}, QStringLiteral("Die Nummer darf nur Ziffern, Leerzeichen und + * # - / ( ) . enthalten.")},
        {"lowering the limit keeps every button", {8}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings&) { return e.setMaxPerSection(5); },
         {{"S0.B0", "S0.B1", "S0.B2", "S0.B3", "S0.B4", "S0.B5", "S0.B6", "S0.B7"}}, {}},
        {"no limit below one", {1}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings&) { return e.setMaxPerSection(0); }, {},
         QStringLiteral("Ein Abschnitt kann 1 bis 60 Knöpfe haben.")},
        {"no limit above sixty", {1}, 20,
         [](const QuickActionsEditor& e, const QuickActionSettings&) { return e.setMaxPerSection(61); }, {},
         QStringLiteral("Ein Abschnitt kann 1 bis 60 Knöpfe haben.")},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuickActionSettings start = withSections(c.buttons, c.maxPerSection);
        Change change = c.operation(QuickActionsEditor(start), start);
        EXPECT_EQ(change.refusal, c.refusal);
        if (c.layout.isEmpty()) {
            EXPECT_FALSE(change.next.has_value());
            continue;
        }
        ASSERT_TRUE(change.next.has_value());
        EXPECT_EQ(layoutOf(*change.next), c.layout);
        // No button operation may rename, add, drop or reorder a section, so the names must match
        // those before.
        EXPECT_EQ(namesOf(*change.next), namesOf(start));
    }
}

TEST(QuickActionsEditor, SavedCaptionsAreTrimmedOfEverySpaceAndCutBetweenCharacters)
{
    // Four emoji of two UTF-16 units each and three joiners: 11 units that count as one character.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    const QString thumb = QStringLiteral("👍🏽");
    const QString accented = QStringLiteral("e\u0301"); // é as e and a combining acute
    // Lengths count characters as a reader sees them, not UTF-16 units: 31 families are 341 units,
    // and 30 of them, 330 units, are kept. Trimming comes first, since cutting first would leave
    // only 27 of the 30 letters b behind three blanks.
    struct Case {
        const char* name;
        QString typed;
        QString saved;
    } cases[] = {
        {"blanks at both ends", QStringLiteral("  Rückruf  "), QStringLiteral("Rückruf")},
        {"no-break, em and ideographic spaces and tabs", QStringLiteral("\u00A0\u2003\tRückruf\u3000\u202F\t"),
         QStringLiteral("Rückruf")},
        {"inner blanks stay", QStringLiteral(" Im  Gespräch "), QStringLiteral("Im  Gespräch")},
        {"line breaks are no blanks", QStringLiteral("\nRückruf\n"), QStringLiteral("\nRückruf\n")},
        {"45 letters keep the first 30", QString(45, u'a'), QString(30, u'a')},
        {"trimmed before cutting", QStringLiteral("   ") + QString(30, u'b') + QStringLiteral("   "), QString(30, u'b')},
        {"combining marks count with their letter", accented.repeated(31), accented.repeated(30)},
        {"skin tones stay on their emoji", thumb.repeated(31), thumb.repeated(30)},
        {"ZWJ sequences are one character", family.repeated(31), family.repeated(30)},
        {"flags are one character", QStringLiteral("🇩🇪").repeated(31), QStringLiteral("🇩🇪").repeated(30)},
        {"a sequence at place 30 stays whole", QString(29, u'a') + family + QStringLiteral("z"), QString(29, u'a') + family},
        {"30 characters stay as they are", QString(29, u'a') + accented, QString(29, u'a') + accented},
        {"spaces only leave nothing", QStringLiteral(" \u00A0\t "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickAction typed;
        typed.alias = c.typed;
        // The number is cleaned in every row as well. The escape takes exactly four hex digits, so
        // the number begins with 030 right after the no-break space.
        typed.forwardNumber = QStringLiteral(" \u00A0030 1234567\t");
        QuickAction saved = QuickActionsEditor::cleaned(typed);
        EXPECT_EQ(saved.alias, c.saved);
        EXPECT_EQ(saved.forwardNumber, QStringLiteral("030 1234567"));
        // An edited button is still the same one, so cleaning must not hand out a new id.
        EXPECT_EQ(saved.id, typed.id);
    }
}

TEST(QuickActionsEditor, AForwardNumberIsCheckedAsTheCallDialsIt)
{
    // Asked for when there are too few digits: none and two are not enough.
    const QString missing = QStringLiteral("Bitte die Nummer eingeben, an die weitergeleitet wird.");
    // Wins over the other message: abc has no digit at all and still gets this text, so the
    // characters are judged before the digits are counted. Only the digits 0 to 9 are taken; other
    // scripts and full-width forms are refused like letters.
    const QString refused = QStringLiteral("Die Nummer darf nur Ziffern, Leerzeichen und + * # - / ( ) . enthalten.");
    struct Case {
        const char* name;
        QString number;
        QString message; // "" when the button is complete
    } cases[] = {
        {"as the prompt shows it", QStringLiteral("030 1234567"), {}},
        {"with the usual separators", QStringLiteral("+49 (30) 123-45/67.8"), {}},
        {"a star code", QStringLiteral("**610"), {}},
        {"blanks at the ends", QStringLiteral(" 0171 1234567 "), {}},
        {"two digits", QStringLiteral("12"), missing},
        {"nothing", QString(), missing},
        {"letters", QStringLiteral("0800 FLOWERS"), refused},
        {"only letters", QStringLiteral("abc"), refused},
        {"a line break", QStringLiteral("030\n1234567"), refused},
        {"a control character", QStringLiteral("030\u00071234567"), refused},
        {"a direction override", QStringLiteral("030\u202E7654321"), refused},
        {"a zero-width space", QStringLiteral("030\u200B1234567"), refused},
        {"digits of another script", QStringLiteral("٠٣٠١٢٣٤"), refused},
        {"full-width digits", QStringLiteral("０３０１２３"), refused},
        {"a SIP address", QStringLiteral("sip:0301234567@evil.example"), refused},
        {"a header break-out", QStringLiteral("123;user=phone>\r\nX-A: b"), refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickAction action;
        action.alias = QStringLiteral("Zentrale");
        action.kind = QuickActionKind::forward;
        // Set as typed, without cleaned(), so the check itself has to cope with blanks at the
        // ends.
        action.forwardNumber = c.number;
        EXPECT_EQ(action.missing({}).value_or(QString()), c.message);
        // Another kind never dials the number it keeps from before.
        action.kind = QuickActionKind::reject;
        EXPECT_FALSE(action.missing({}).has_value());
    }
}

// A value of the size and damage that a hand-edited or foreign file may bring.
QJsonObject damagedValue()
{
    const QString longName(10 * 1024, u'N');
    // Made anew on each call, so two damaged values differ in their ids; a test that compares must
    // keep the one it stored.
    const QString repeatedSection = JsonFields::uuidText(QUuid::createUuid());
    const QString repeatedButton = JsonFields::uuidText(QUuid::createUuid());
    // The last kind is unknown. Taken in turn it falls on buttons 5, 11 and 17 of 20, so 17 stay
    // valid, and on 13 of 80, so 67 do.
    const QStringList kinds = {"record", "hangUp", "ringThrough", "forward", "reject", "teleport"};
    QJsonArray sections;
    for (int s = 0; s < 500; ++s) {
        QJsonArray actions;
        const int count = s == 5 ? 80 : 20; // the sixth section holds more than a section may
        for (int b = 0; b < count; ++b) {
            QJsonObject action{{"alias", b == 0 && s < 3 ? longName : QStringLiteral("K%1.%2").arg(s).arg(b)},
                               {"kind", kinds.at(b % kinds.size())},
                               {"forwardNumber", "030 1234567"}};
            // Section 0's button 1 and section 2's button 1 share an id.
            action.insert("id", b == 1 && (s == 0 || s == 2) ? repeatedButton : JsonFields::uuidText(QUuid::createUuid()));
            actions.append(action);
        }
        if (s == 3)
            actions.append(7); // an element that is no button at all
        if (s == 4)
            actions = QJsonArray(); // an empty section
        QJsonObject section{{"name", s == 0 ? longName : QStringLiteral("Abschnitt %1").arg(s)}, {"actions", actions}};
        section.insert("id", s < 2 ? repeatedSection : JsonFields::uuidText(QUuid::createUuid()));
        sections.append(section);
    }
    return {{"enabled", true}, {"maxPerSection", 60}, {"sections", sections}};
}

TEST(QuickActionsEditor, ADamagedStoredValueShowsWhatIsValid)
{
    QuickActionsEditor::Loaded loaded = QuickActionsEditor::fromStored(damagedValue());
    EXPECT_FALSE(loaded.complete);
    const QuickActionSettings& shown = loaded.value;
    EXPECT_TRUE(shown.enabled);
    ASSERT_EQ(shown.sections.size(), 10);
    // The section that repeats the first one's id is left out, the others follow in order.
    EXPECT_EQ(shown.sections[0].name, QString(30, u'N'));
    // Shown places and stored ones differ by one from here on: stored section 1 is dropped, so
    // place 1 holds section 2 and place 9 holds section 10. Sections 11 to 499 are beyond the ten.
    EXPECT_EQ(shown.sections[1].name, QStringLiteral("Abschnitt 2"));
    EXPECT_EQ(shown.sections[9].name, QStringLiteral("Abschnitt 10"));
    // One set for all sections, because a button's id must be unique across them and not just
    // within its own.
    QSet<QUuid> ids;
    int buttons = 0;
    for (const QuickActionSection& s : shown.sections) {
        EXPECT_LE(s.name.size(), 30);
        EXPECT_LE(s.actions.size(), 60);
        for (const QuickAction& a : s.actions) {
            EXPECT_FALSE(ids.contains(a.id)) << qPrintable(a.alias);
            ids.insert(a.id);
            EXPECT_LE(a.alias.size(), 30);
            ++buttons;
        }
    }
    // 20 buttons each, the unknown kind (every sixth) left out: 17. The button that repeats
    // an id is left out of the later section, the element that is no button adds nothing,
    // the section of 80 shows its first 60 valid ones.
    EXPECT_EQ(shown.sections[0].actions.size(), 17);
    EXPECT_EQ(shown.sections[0].actions[0].alias, QString(30, u'N'));
    // Stored section 2: 17 valid buttons less the one whose id section 0 already has.
    EXPECT_EQ(shown.sections[1].actions.size(), 16);
    EXPECT_EQ(shown.sections[2].actions.size(), 17);
    EXPECT_EQ(shown.sections[3].actions.size(), 0);
    // Stored section 5: 67 valid buttons, cut at 60.
    EXPECT_EQ(shown.sections[4].actions.size(), 60);
    // The last five are stored sections 6 to 10 with 17 each, which makes 195 in all.
    EXPECT_EQ(buttons, 17 + 16 + 17 + 0 + 60 + 5 * 17);

    // A value the page wrote itself reads back whole and unchanged.
    QuickActionSettings clean = withSections({3, 0, 2});
    QuickActionsEditor::Loaded again = QuickActionsEditor::fromStored(clean.toJson());
    EXPECT_TRUE(again.complete);
    EXPECT_EQ(again.value, clean);
    // No section list gives the starter sections; a list that is no list is damage.
    EXPECT_TRUE(QuickActionsEditor::fromStored(QJsonObject{{"enabled", true}}).complete);
    EXPECT_FALSE(QuickActionsEditor::fromStored(QJsonObject{{"sections", "viele"}}).complete);
    EXPECT_FALSE(QuickActionsEditor::fromStored(QJsonValue(42)).complete);
}

using QuickActionsStored = test::StoreTest;

TEST_F(QuickActionsStored, ADamagedValueStaysOnDiskUntilTheUserChangesSomething)
{
    // Kept in a variable, as a second call would give other ids and the comparison with the disk
    // would fail.
    const QJsonObject damaged = damagedValue();
    preferences().setObject(QStringLiteral("quickActions"), damaged);
    preferences().flush();

    std::unique_ptr<PhoneStore> store = makeStore();
    QuickActionSettingsObject* quick = store->settings()->quickActionsObject();
    EXPECT_TRUE(quick->shownPartly());
    EXPECT_EQ(store->quickActions().sections.size(), 10);
    // Forces out whatever loading may have queued; a store that wrote its reduced value on its own
    // would be caught in the next line.
    flushStores();
    EXPECT_EQ(reloadedPreferences().value(QStringLiteral("quickActions")), QJsonValue(damaged));

    // The first change stores what is shown, and nothing of what could not be read.
    const QuickActionSettings shown = store->quickActions();
    // Moves the second shown section up one place, so it swaps with the first, as the checks below
    // expect. The step has to be a possible one, because a move past the end changes nothing and
    // would store nothing.
    quick->moveSection(quick->sectionObjects()[1]->id(), -1);
    EXPECT_FALSE(quick->shownPartly());
    flushStores();
    QJsonValue written = reloadedPreferences().value(QStringLiteral("quickActions"));
    std::optional<QuickActionSettings> reread = QuickActionSettings::fromJson(written);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->sections.size(), 10);
    EXPECT_EQ(reread->sections[0], shown.sections[1]);
    EXPECT_EQ(reread->sections[1], shown.sections[0]);
    EXPECT_FALSE(QJsonDocument(written.toObject()).toJson().contains("teleport"));
    EXPECT_TRUE(QuickActionsEditor::fromStored(written).complete);

    // The next start shows all of it again.
    std::unique_ptr<PhoneStore> next = makeStore();
    EXPECT_FALSE(next->settings()->quickActionsObject()->shownPartly());
    EXPECT_EQ(next->quickActions(), *reread);
}

} // namespace quick_actions_editor_test
} // namespace rz
