// The dial pad: name or number, the suggestions, what Return dials, saving a number, deleting
// a character as the reader sees it, and the call mode's caption.
#include "ui/main/DialPad.h"

#include "ContactPagesFixture.h"
#include "support/qt/QStringPrinting.h"

namespace rz {
namespace dial_pad_test {

// Feeds texts into a DialPad and checks what it suggests, dials and offers to save. The pad reads
// contacts from the fixture's store and reports errors through the phone controller, while dialled
// numbers land in the fixture's `dialled` list. Most checks start with setNumber, after which the
// pad's answers refer to that text. Suggestions follow the order of the contacts, so the list set
// up in the constructor decides the expected results.
class DialPadTest : public test::ContactPagesTest {
protected:
    DialPadTest()
    {
        // Order and digits matter here: several numbers contain 555 to exceed the limit of four
        // suggestions, and the router row comes after the own contacts.
        store->setContacts({
            person("Anna", "Alt", "030 1234567"),
            person("Jürgen", "Brandt", "+49 30 1234 999"),
            person("Julia", "Ullmann", "0171 555 01"),
            person("Straßen", "Amt", "0800 555 02"),
            person("", "", "0800-HILFE"),
            person("Kurz", "", "12"),
            person("Sechs", "Eins", "0221 555 03"),
            person("Sechs", "Zwei", "0221 555 04"),
        });
        store->contactBook()->setBox({routerRow(person("Router", "Eintrag", "0911 555 05"))});
        pad.setSources(store.get(), &phone);
    }

    // Leaves the input in the pad, so a test can go on to ask isNameSearch or showsNotFound about
    // the same text.
    QStringList suggested(const QString& input)
    {
        pad.setNumber(input);
        QStringList names;
        for (const Contact& c : pad.suggestedContacts())
            names.append(c.displayName());
        return names;
    }

    // As a member of the derived class it is destroyed before the base's store and phone, to which
    // it holds pointers.
    DialPad pad;
};

TEST_F(DialPadTest, SuggestionsByNameOrByDigitsInListOrder)
{
    struct Case {
        const char* name;
        QString input;
        bool nameSearch;
        QStringList expected;
    };
    // A name matches anywhere in the text, so "aNn" also finds Ullmann. For numbers only the
    // digits count: "+49 (30) 123-4" becomes 49301234, which starts Jürgen's 49301234999, while
    // "030 1234" becomes 0301234 and is found in Anna's number but not in his. For "555" the
    // router row matches as well, but it comes after the first four.
    const Case cases[] = {
        {"empty", "", false, {}},
        {"blanks only", "   ", false, {}},
        {"letters in any case", "aNn", true, {"Anna Alt", "Julia Ullmann"}},
        {"upper case", "ULL", true, {"Julia Ullmann"}},
        {"u never finds ü", "jur", true, {}},
        {"ü finds ü", "JÜR", true, {"Jürgen Brandt"}},
        {"ss finds ß", "strassen", true, {"Straßen Amt"}},
        {"trimmed", "  anna\t", true, {"Anna Alt"}},
        {"a name of another script is a name", QStringLiteral(u"Дм"), true, {}},
        {"a vanity number is a name search", "0800-HILFE", true, {"0800-HILFE"}},
        {"part of a vanity number", "hilfe", true, {"0800-HILFE"}},
        {"a contact without a name only by its number text", "0800", false, {"Straßen Amt", "0800-HILFE"}},
        {"digits as one run, no normalisation", "+49 (30) 123-4", false, {"Jürgen Brandt"}},
        {"the national form does not find the international one", "030 1234", false, {"Anna Alt"}},
        {"star and hash: the digits count", "*31#0301234#", false, {}},
        {"six matches show the first four", "555", false, {"Julia Ullmann", "Straßen Amt", "Sechs Eins", "Sechs Zwei"}},
        {"router rows count too", "555 05", false, {"Router Eintrag"}},
        {"no digits at all", "+ - ()", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(suggested(c.input), c.expected) << c.name;
        EXPECT_EQ(pad.isNameSearch(), c.nameSearch) << c.name;
        // Only a name search reports that nothing was found; a number without a match stays
        // silent, since it can still be dialled.
        EXPECT_EQ(pad.showsNotFound(), c.nameSearch && c.expected.isEmpty()) << c.name;
    }
}

TEST_F(DialPadTest, ReturnDialsTheNumberAsTypedOrTheFirstNameSuggestion)
{
    struct Case {
        const char* name;
        QString input;
        QStringList dialled;
        QString error;
    };
    // A name dials the suggestion's number with its stored blanks, while typed numbers lose only
    // the white space around them. "555" has suggestions and is still dialled as "555".
    const Case cases[] = {
        {"nothing for an empty field", "", {}, ""},
        {"nothing for blanks", " \t ", {}, ""},
        {"a number trimmed", "  030 1234 \n", {"030 1234"}, ""},
        {"a number never dials a suggestion", "555", {"555"}, ""},
        {"star, digits and hash whole", "*31#0301234#", {"*31#0301234#"}, ""},
        {"a name dials the first suggestion as stored", "Jür", {"+49 30 1234 999"}, ""},
        {"a name without a contact", " Xaver ", {}, QStringLiteral("Kein Kontakt mit dem Namen „Xaver“ gefunden.")},
    };
    for (const Case& c : cases) {
        // All rows share one pad and one phone, so the last row's call and error text are cleared
        // first.
        dialled.clear();
        phone.setLastErrorText(QString());
        pad.setNumber(c.input);
        pad.submit();
        EXPECT_EQ(dialled, c.dialled) << c.name;
        EXPECT_EQ(phone.lastErrorText(), c.error) << c.name;
        EXPECT_EQ(pad.number(), c.input) << c.name << ": the field keeps its text";
    }
}

TEST_F(DialPadTest, ASuggestionRowDialsItsStoredNumber)
{
    pad.setNumber("555");
    // For "555" index 1 is Straßen Amt. With four suggestions the valid indexes are 0 to 3, so the
    // calls with 4 and -1 below must dial nothing.
    pad.dialSuggestion(1);
    pad.dialSuggestion(4);
    pad.dialSuggestion(-1);
    EXPECT_EQ(dialled, QStringList{"0800 555 02"});
}

TEST_F(DialPadTest, SavingIsOfferedForANumberNoContactHas)
{
    // Unlike the suggestions, this comparison treats the national and the international form as
    // the same number: "+49 30 1234567" is Anna's 030 1234567, and "0049 171 55501" is Julia's
    // 0171 555 01. Router rows count as known contacts too.
    const std::pair<QString, bool> rows[] = {
        {"", false},
        {"  ", false},
        {"Anna", false},
        {"0711 123456", true},
        // Fewer than three digits never match a contact, even one with exactly that number.
        {"12", true},
        {"+49 30 1234567", false},
        {"0911 55505", false},
        {"0049 171 55501", false},
    };
    for (const auto& [input, canSave] : rows) {
        pad.setNumber(input);
        EXPECT_EQ(pad.canSaveAsContact(), canSave) << input.toStdString();
    }
    pad.setNumber(" 0711 123456 ");
    EXPECT_EQ(pad.numberToSave(), "0711 123456");
}

TEST_F(DialPadTest, SuggestionsAndSavingFollowTheContacts)
{
    pad.setNumber("0711 99");
    EXPECT_TRUE(pad.suggestedContacts().isEmpty());
    EXPECT_TRUE(pad.canSaveAsContact());
    // The text is not set again afterwards, so the pad has to work out its suggestions anew when
    // the contact book changes.
    store->contactBook()->upsert(person("Neu", "", "0711 99"));
    EXPECT_EQ(pad.suggestedContacts().size(), 1);
    EXPECT_FALSE(pad.canSaveAsContact());
}

TEST_F(DialPadTest, DeleteTakesTheLastCharacterAsTheReaderSeesIt)
{
    // What goes is a whole visible character, not one UTF-16 unit. The e with its combining accent
    // takes two units, the thumb with its skin tone four, and of the two flags, eight units in
    // all, four remain.
    const std::pair<QString, QString> rows[] = {
        {"", ""},
        {"030", "03"},
        {QStringLiteral(u"Ren\u00E9"), "Ren"},
        {QStringLiteral(u"Rene\u0301"), "Ren"},
        {QStringLiteral(u"ok\U0001F44D\U0001F3FD"), "ok"},
        {QStringLiteral(u"\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA"), QStringLiteral(u"\U0001F1E9\U0001F1EA")},
        {"  ", " "},
    };
    for (const auto& [text, rest] : rows) {
        pad.setNumber(text);
        pad.deleteLast();
        EXPECT_EQ(pad.number(), rest) << text.toStdString();
    }
}

TEST_F(DialPadTest, KeysAppendAsTheyAreAndTheButtonsFollowTheText)
{
    EXPECT_EQ(DialPad::keys(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"}));
    // A single blank can be deleted but not called: canDelete looks at the text as it is, canCall
    // needs more than white space.
    pad.setNumber(" ");
    EXPECT_TRUE(pad.canDelete());
    EXPECT_FALSE(pad.canCall());
    for (const QString& key : DialPad::keys())
        pad.pressKey(key);
    // The leading blank stays, as the keys only append.
    EXPECT_EQ(pad.number(), " 123456789*0#");
    EXPECT_TRUE(pad.canCall());
    pad.clear();
    EXPECT_EQ(pad.number(), "");
    EXPECT_FALSE(pad.canDelete());
}

TEST_F(DialPadTest, TheCaptionNamesTheCallMode)
{
    const std::pair<CallMode, QString> rows[] = {
        {CallMode::sip, "FRITZ!Box (direkt am Computer)"},
        {CallMode::iPhone, "Handy (über tel:-Programm)"},
        {CallMode::demo, "Demo-Modus (nur Simulation)"},
    };
    for (const auto& [mode, caption] : rows) {
        // The same pad is asked after each change, so the caption has to follow the phone's
        // current mode.
        phone.setMode(mode);
        EXPECT_EQ(pad.modeCaption(), caption);
    }
}

TEST_F(DialPadTest, BadInputStaysSensible)
{
    // A very long name: searched, not found, and the message keeps to a readable length.
    pad.setNumber(QString(10000, u'x'));
    EXPECT_TRUE(pad.showsNotFound());
    pad.submit();
    EXPECT_TRUE(dialled.isEmpty());
    // The typed name has 10000 characters, so it must be cut inside the message. The next check
    // shows that the cut falls within the quotation marks and the sentence keeps its ending.
    EXPECT_LT(phone.lastErrorText().size(), 200);
    EXPECT_TRUE(phone.lastErrorText().endsWith(QStringLiteral("…“ gefunden.")));
    // Control characters and direction marks are no letters: a number search.
    pad.setNumber(QStringLiteral(u"\u202E030\u0007 1234\u200F"));
    EXPECT_FALSE(pad.isNameSearch());
    // Without the marks and the control character the digits 0301234 remain, which are found in
    // Anna's number.
    EXPECT_EQ(suggested(pad.number()), QStringList{"Anna Alt"});
    // A contact with every field empty is never suggested, neither for a name nor a number.
    store->contactBook()->upsert(Contact());
    EXPECT_EQ(suggested("eintrag"), QStringList{"Router Eintrag"});
    EXPECT_EQ(suggested("555 05"), QStringList{"Router Eintrag"});
}

} // namespace dial_pad_test
} // namespace rz
