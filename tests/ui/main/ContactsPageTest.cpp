// The contacts page's logic on a real store with a real vCard folder: the footer's counts, the
// context menu's entries per source and flags, the contact the editor opens for a row, and
// which card file "In der Kontakte-App öffnen" hands to the desktop.
#include "ui/main/ContactActions.h"
#include "ui/main/ContactsFooter.h"
#include "ui/main/NumberLine.h"

#include "ContactPagesFixture.h"
#include "support/qt/QStringPrinting.h"

#include <QSignalSpy>

namespace rz {
namespace contacts_page_test {

using test::ContactPagesTest;

// Checks the texts and menu entries from tables of plain values, and the store-bound parts on the
// fixture's store. That store is filled from three sources: own contacts through setContacts,
// router rows through setBox, and card files through writeCard. Cards become rows only once the
// system contacts are shown and the folder has been read, so tests that need them wait until
// loading has ended. ContactsFooter and ContactActions get the store through setStore first, and
// contacts are passed to the actions as id texts from JsonFields::uuidText.
TEST(ContactsFooterText, CountsOfTheWholeSources)
{
    struct Case {
        // The cases name just the fields they need; the others keep their defaults. Designated
        // initializers must follow the order in which Counts declares its fields.
        ContactsFooter::Counts counts;
        QString text;
    };
    // Seven system numbers do not show while the source is hidden, and during loading the loading
    // text takes their place. Once shown and loaded, even zero is printed, whereas a router count
    // of zero drops its part altogether.
    const Case cases[] = {
        {{}, "0 eigene · Doppelklick zum Bearbeiten"},
        {{.own = 3, .systemNumbers = 7}, "3 eigene · Doppelklick zum Bearbeiten"},
        {{.own = 3, .showSystemContacts = true, .systemContactsLoading = true, .systemNumbers = 7},
         "3 eigene · Systemkontakte werden geladen … · Doppelklick zum Bearbeiten"},
        {{.own = 3, .showSystemContacts = true}, "3 eigene · 0 Nummern aus Systemkontakte · Doppelklick zum Bearbeiten"},
        {{.own = 1, .showSystemContacts = true, .systemNumbers = 12, .routerEntries = 4},
         "1 eigene · 12 Nummern aus Systemkontakte · 4 aus der FRITZ!Box · Doppelklick zum Bearbeiten"},
        {{.own = 0, .routerEntries = 1}, "0 eigene · 1 aus der FRITZ!Box · Doppelklick zum Bearbeiten"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContactsFooter::text(c.counts), c.text);
}

TEST_F(ContactPagesTest, FooterCountsHiddenDuplicatesAndIgnoresTheSearch)
{
    store->setContacts({person("Anna", "Alt", "030 111")});
    writeCard("anna.vcf", "anna", "Anna", "Alt", {"+49 30 111"});
    // One card with two numbers counts twice: with Anna's card that makes the three system numbers
    // expected below.
    writeCard("bernd.vcf", "bernd", "Bernd", "Bär", {"030 222", "0171 222"});
    store->contactBook()->setBox({routerRow(person("Anna", "Alt", "030111")), routerRow(person("Cem", "", "030 333"))});
    ContactsFooter footer;
    footer.setStore(store.get());
    EXPECT_EQ(footer.text(), "1 eigene · 2 aus der FRITZ!Box · Doppelklick zum Bearbeiten");

    // Attached after setStore, so it records only the changes that follow.
    QSignalSpy changed(&footer, &ContactsFooter::textChanged);
    store->contactBook()->setShowAppleContacts(true);
    // No events are processed between the switch and this check, so the loading state has to be
    // set before setShowAppleContacts returns.
    EXPECT_EQ(footer.text(), "1 eigene · Systemkontakte werden geladen … · 2 aus der FRITZ!Box · Doppelklick zum Bearbeiten");
    ASSERT_TRUE(test::processEventsUntil([&] { return !store->contactBook()->appleContactsLoading(); }));
    const QString loaded = "1 eigene · 3 Nummern aus Systemkontakte · 2 aus der FRITZ!Box · Doppelklick zum Bearbeiten";
    EXPECT_EQ(footer.text(), loaded);
    // One change for the start of loading and one for its end; further signals are allowed.
    EXPECT_GE(changed.size(), 2);
    // Anna's system and router rows are hidden behind her own contact, yet counted.
    EXPECT_EQ(store->allContacts().size(), 4);

    store->contactBook()->filtered()->setSearch("Bernd");
    EXPECT_EQ(store->contactBook()->filtered()->rowCount(), 2);
    EXPECT_EQ(footer.text(), loaded);
}

TEST(ContactNumberLine, LabelAndNumberEachIsolated)
{
    // U+2068 opens a directional isolate and U+2069 closes it. Text of unknown direction inside
    // such a pair cannot reorder what stands outside it.
    const QString fsi(QChar(0x2068));
    const QString pdi(QChar(0x2069));
    EXPECT_EQ(NumberLine::text("Arbeit", "030 1"), fsi + "Arbeit" + pdi + " · " + fsi + "030 1" + pdi);
    EXPECT_EQ(NumberLine::text("", "030 1"), fsi + "030 1" + pdi);
    // Without a number the label is dropped too, and the fixed text stands without isolates.
    EXPECT_EQ(NumberLine::text("Arbeit", ""), "Keine Nummer");
    // An override in the label ends with it: the number keeps its direction.
    const QString line = NumberLine::text(QStringLiteral(u"\u202Eabc"), "030");
    EXPECT_TRUE(line.endsWith(fsi + "030" + pdi));
}

TEST(ContactMenuEntries, PerSourceAndFlags)
{
    struct Case {
        const char* name;
        // In the order in which menuEntries takes them; a swapped pair would still compile, as all
        // four are bool.
        bool system, router, favorite, vip;
        QStringList entries;
    };
    // An own contact ends with edit, separator and delete. Either external flag puts takeOver in
    // their place, and the system flag adds openInContactsApp, also when the router flag is set.
    // The favourite and VIP flags only switch their entry between adding and removing.
    const Case cases[] = {
        {"own", false, false, false, false, {"call", "copy", "addFavorite", "markVip", "edit", "separator", "delete"}},
        {"own favourite VIP", false, false, true, true, {"call", "copy", "removeFavorite", "removeVip", "edit", "separator", "delete"}},
        {"system contact", true, false, false, false, {"call", "copy", "addFavorite", "markVip", "takeOver", "openInContactsApp"}},
        {"router entry", false, true, false, true, {"call", "copy", "addFavorite", "removeVip", "takeOver"}},
        {"both marks", true, true, true, false, {"call", "copy", "removeFavorite", "markVip", "takeOver", "openInContactsApp"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContactActions::menuEntries(c.system, c.router, c.favorite, c.vip), c.entries) << c.name;
}

TEST_F(ContactPagesTest, EditingAnExternalRowTakesItOverFirst)
{
    const Contact own = person("Anna", "Alt", "030 111");
    const Contact router = routerRow(person("Cem", "Cetin", "030 333"));
    store->setContacts({own});
    store->contactBook()->setBox({router});
    ContactActions actions;
    actions.setStore(store.get());

    // An own contact is returned by its own id, and the next check shows that nothing was copied.
    EXPECT_EQ(actions.editableContact(JsonFields::uuidText(own.id)), JsonFields::uuidText(own.id));
    EXPECT_EQ(store->contacts().size(), 1);

    const QString copy = actions.editableContact(JsonFields::uuidText(router.id));
    ASSERT_EQ(store->contacts().size(), 2);
    EXPECT_EQ(JsonFields::uuidText(store->contacts().last().id), copy);
    EXPECT_EQ(store->contacts().last().displayName(), "Cem Cetin");
    EXPECT_FALSE(store->contacts().last().favorite);
    // The router row has left the merged list: its number is the own copy's now.
    EXPECT_EQ(store->allContacts().size(), 2);
    // The router row's old id still leads to the copy made above although the merged list no
    // longer holds that row, so opening the editor twice does not add a third contact.
    EXPECT_EQ(actions.editableContact(JsonFields::uuidText(router.id)), copy) << "no second copy";
    EXPECT_EQ(actions.editableContact("kein-id"), "");
}

TEST_F(ContactPagesTest, OpensOnlyTheCardFileTheMirrorReadForTheRow)
{
    writeCard("erika.vcf", "erika-uid", "Erika", "Muster", {"030 444"});
    // A UID that would lead out of the folder if it were ever made into a path.
    writeCard("zz-fremd.vcf", "../x", "Fremd", "Karte", {"030 555"});
    // Creates an empty file just where the UID "../x" would point. Without it, a lookup that built
    // a path from the UID would find nothing and could go unnoticed.
    QFile(cardFolder() + "/../x").open(QIODevice::WriteOnly);
    showSystemContacts();
    ASSERT_EQ(store->contactBook()->apple().size(), 2);

    ContactActions actions;
    actions.setStore(store.get());
    QList<QUrl> opened;
    // Stands in for the desktop: it records the URL and reports success, so a false from
    // openInContactsApp comes from the action itself.
    actions.setOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // Looks in the merged list at the time of the call and gives an empty text when no row has the
    // number.
    auto idOf = [&](const QString& phone) {
        for (const Contact& c : store->allContacts()) {
            if (c.phone == phone)
                return JsonFields::uuidText(c.id);
        }
        return QString();
    };

    EXPECT_TRUE(actions.openInContactsApp(idOf("030 444")));
    EXPECT_TRUE(actions.openInContactsApp(idOf("030 555")));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(cardFolder() + "/erika.vcf"),
                                   QUrl::fromLocalFile(cardFolder() + "/zz-fremd.vcf")}));

    // Own rows, unknown ids and cards whose file has gone open nothing.
    opened.clear();
    store->setContacts({person("Eigen", "", "030 666")});
    EXPECT_FALSE(actions.openInContactsApp(idOf("030 666")));
    EXPECT_FALSE(actions.openInContactsApp("../x"));
    // The id is taken before the file is removed, so the call fails for the missing file and not
    // for an unknown row.
    const QString erika = idOf("030 444");
    QFile::remove(cardFolder() + "/erika.vcf");
    EXPECT_FALSE(actions.openInContactsApp(erika));
    // With the system contacts hidden no card is known.
    store->contactBook()->setShowAppleContacts(false);
    EXPECT_FALSE(actions.openInContactsApp(idOf("030 555")));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace contacts_page_test
} // namespace rz
