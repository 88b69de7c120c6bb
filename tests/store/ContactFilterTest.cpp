// The contacts page's list: which rows a search keeps (name ignoring case, number as typed,
// normalised number from three digits) and their order by name in German, equal names in the
// merged list's order.
#include "store/contacts/ContactFilterModel.h"

#include "store/records/SearchFold.h"
#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

namespace rz {
namespace contact_filter_test {

Contact person(const QString& first, const QString& last, const QString& phone)
{
    Contact c;
    c.firstName = first;
    c.lastName = last;
    c.phone = phone;
    return c;
}

Contact systemRow(Contact c)
{
    c.appleIdentifier = QStringLiteral("karte-") + c.phone;
    return c;
}

Contact routerRow(Contact c)
{
    c.boxIdentifier = QStringLiteral("fb-") + c.phone;
    return c;
}

// A merged list as the store makes it (own rows first, then system, then router rows) and
// the page's filter over it.
class ContactFilterTest : public ::testing::Test {
protected:
    ContactFilterTest()
    {
        list.assign(contacts);
    }

    // The rows shown, as "name|number".
    QStringList shown(const QString& search)
    {
        filter.setSearch(search);
        QStringList rows;
        for (int i = 0; i < filter.rowCount(); ++i) {
            const Contact& c = list.at(filter.sourceRow(i));
            rows.append(c.displayName() + u'|' + c.phone + (c.appleIdentifier ? "|system" : c.boxIdentifier ? "|router" : ""));
        }
        return rows;
    }

    const QList<Contact> contacts = {
        person("Anna", "Alt", "030 1234567"),
        person("Bernd", "Müller", "0301234567"),
        person("Claudia", "Straße", "089 555"),
        person("", "", "0221 12 34"),
        person("Madonna", "", "0171 9876543"),
        person("Zoë", "Zander", "+49 40 777888"),
        systemRow(person("anna", "alt", "040 111")),
        routerRow(person("Anna", "Alt", "040 222")),
        routerRow(person("Jürgen", "Ernst", "0800 4354")),
    };
    RecordList<Contact> list{{{"id", [](const Contact& c) { return c.id; }}}};
    ContactFilterModel filter{&list};
};

TEST_F(ContactFilterTest, SearchCasesKeepTheMatchingRowsSortedByName)
{
    struct Case {
        const char* name;
        QString search;
        QStringList expected;
    };
    const QString anna = QStringLiteral("Anna Alt|030 1234567");
    const QString annaSystem = QStringLiteral("anna alt|040 111|system");
    const QString annaRouter = QStringLiteral("Anna Alt|040 222|router");
    const QString bernd = QStringLiteral("Bernd Müller|0301234567");
    const QString claudia = QStringLiteral("Claudia Straße|089 555");
    const QString noName = QStringLiteral("0221 12 34|0221 12 34");
    const QString juergen = QStringLiteral("Jürgen Ernst|0800 4354|router");
    const QString madonna = QStringLiteral("Madonna|0171 9876543");
    const QString zoe = QStringLiteral("Zoë Zander|+49 40 777888");
    const Case cases[] = {
        // Names that differ only in case keep the merged order: own, system, router. A
        // contact without a name stands under its number, before the letters.
        {"empty search keeps all", "", {noName, anna, annaSystem, annaRouter, bernd, claudia, juergen, madonna, zoe}},
        {"blanks are text: rows with a blank", " ",
         {noName, anna, annaSystem, annaRouter, bernd, claudia, juergen, madonna, zoe}},
        {"two blanks: no name or number has them", "  ", {}},
        {"two digits match as typed only", "12", {noName, anna, bernd}},
        {"two digits never by the normalised rule", "3 1", {}},
        {"blank after the area code: normalised from three digits", "030 12", {anna, bernd}},
        {"international form finds the national number", "+49 301234", {anna, bernd}},
        {"0049 also", "0049301234", {anna, bernd}},
        {"national form finds a number stored internationally", "040 7778", {zoe}},
        {"upper case finds the umlaut name", "MÜLLER", {bernd}},
        {"lower case too", "müller", {bernd}},
        {"accents count", "muller", {}},
        {"ß finds ss", "strasse", {claudia}},
        {"and STRASSE", "STRASSE", {claudia}},
        {"and ß itself", "ß", {claudia}},
        {"a part of the name", "ann", {anna, annaSystem, annaRouter}},
        {"inside a word", "DON", {madonna}},
        {"a number without a name is searched as name and number", "0221", {noName}},
        {"no match", "Xaver", {}},
        {"a direction mark matches nothing", QStringLiteral(u"\u200E"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.search), c.expected) << c.name;
}

TEST_F(ContactFilterTest, BadInputGivesSensibleRows)
{
    EXPECT_TRUE(shown(QString(10000, u'7')).isEmpty());
    EXPECT_TRUE(shown(QString(10000, u'a')).isEmpty());

    QList<Contact> odd = contacts;
    odd.append(person("", "", ""));
    odd.append(person("Kontrolle", "", QStringLiteral(u"030\u0007 98\u202E76\u200F5")));
    list.assign(odd);
    const QStringList all = shown("");
    ASSERT_EQ(all.size(), odd.size());
    EXPECT_EQ(all.first(), QStringLiteral("|")) << "the empty contact sorts first";
    // The digits between the marks still count for the normalised rule.
    EXPECT_EQ(shown("030 987"), QStringList{QStringLiteral(u"Kontrolle|030\u0007 98\u202E76\u200F5")});
}

TEST_F(ContactFilterTest, TheListFollowsChangesOfTheMergedList)
{
    EXPECT_EQ(shown("Müller").size(), 1);
    QList<Contact> more = contacts;
    more.append(person("Erika", "Müller", "0711 1"));
    list.assign(more);
    EXPECT_EQ(filter.rowCount(), 2);
    list.assign({});
    EXPECT_EQ(filter.rowCount(), 0);
}

// Typing on looks only at the rows the last search kept; each step must keep exactly what a
// fresh search keeps, also where the normalised rule starts at the third digit, where "ß" folds
// to two letters, after deleting, and after the list changed in between.
TEST_F(ContactFilterTest, TypingOnKeepsWhatAFreshSearchKeeps)
{
    auto typed = [](const QString& text) {
        QStringList steps;
        for (qsizetype n = 1; n <= text.size(); ++n)
            steps.append(text.left(n));
        return steps;
    };
    const struct {
        const char* name;
        QStringList steps;
    } sequences[] = {
        {"international form, digit by digit", typed("+49 301234")},
        {"the third digit turns the normalised rule on", typed("0301234")},
        {"a blank after the area code", typed("030 12")},
        {"umlaut name in upper case", typed("MÜLLER")},
        {"ß as ss", typed("Strasse")},
        {"deleting widens again", {"ann", "anna", "ann", "an", "", "0", "03", "030", "03", "0"}},
        {"a text that no longer extends the last", {"Alt", "Al", "Alto", "lt", "z", "ze"}},
    };
    for (const auto& sequence : sequences) {
        for (const QString& step : sequence.steps) {
            ContactFilterModel fresh{&list};
            fresh.setSearch(step);
            QStringList expected;
            for (int i = 0; i < fresh.rowCount(); ++i)
                expected.append(list.at(fresh.sourceRow(i)).displayName() + u'|' + list.at(fresh.sourceRow(i)).phone);
            QStringList got = shown(step);
            for (QString& row : got)
                row = row.section(u'|', 0, 1);
            EXPECT_EQ(got, expected) << sequence.name << " at \"" << step.toStdString() << '"';
        }
        shown(QString());
    }
    // A change of the list between two keystrokes: the new row is found although the last
    // search did not keep it.
    const QString erika = QStringLiteral("Erika Ernst|0711 1");
    EXPECT_FALSE(shown("Er").contains(erika));
    QList<Contact> more = contacts;
    more.append(person("Erika", "Ernst", "0711 1"));
    list.assign(more);
    EXPECT_TRUE(shown("Ern").contains(erika));
}

TEST(SearchFold, CaseAndSharpSFoldButAccentsStay)
{
    const std::pair<QString, QString> rows[] = {
        {"MÜLLER", "müller"},
        {"Straße", "strasse"},
        {QStringLiteral(u"GROẞ"), "gross"},
        {"Zoë", "zoë"},
        {"", ""},
    };
    for (const auto& [text, folded] : rows)
        EXPECT_EQ(SearchFold::folded(text), folded) << text.toStdString();
    EXPECT_FALSE(SearchFold::contains(u"Jürgen", u"jur"));
}

} // namespace contact_filter_test
} // namespace rz
