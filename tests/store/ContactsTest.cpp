// Number normalisation, lookup across the three sources, the merged list and the
// operations on the own contacts.
#include "StoreFixture.h"

#include "store/files/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace rz {
namespace {

using test::StoreTest;

// Leaves both source identifiers unset, so a contact built here counts as an own contact; boxRow
// and appleRow start from it and add one mark each.
Contact row(const QString& first, const QString& phone)
{
    Contact c;
    c.firstName = first;
    c.phone = phone;
    return c;
}

// The identifier is derived from the phone text as typed, not from its normalised form, so rows
// with differently written numbers get different identifiers even when the numbers are equal.
Contact boxRow(const QString& first, const QString& phone)
{
    Contact c = row(first, phone);
    c.boxIdentifier = QStringLiteral("b-") + phone;
    return c;
}

Contact appleRow(const QString& first, const QString& phone)
{
    Contact c = row(first, phone);
    c.appleIdentifier = QStringLiteral("a-") + phone;
    return c;
}

// Pins the key that lookup and merging compare. A leading +49 or 0049 becomes one 0, any other
// leading + becomes 00, and then everything but ASCII digits is dropped.
TEST(Normalisation, NumbersAsTypedSignalledOrImported)
{
    // The prefix is replaced once and the result is not examined again: "+0049 30" turns into 00
    // followed by 004930. A bracketed trunk zero is kept too, so "+49 (0)30 1234" gives 00301234,
    // a different key from 0301234.
    const std::pair<const char*, const char*> rows[] = {
        {"  +49 (30) 123-45 ", "03012345"},
        {"+49 (30) 123", "030123"},
        {"0049 171 555", "0171555"},
        {"0049", "0"},
        {"+1 555", "001555"},
        {"+", "00"},
        {"", ""},
        {"+0049 30", "00004930"},
        {"+49 (0)30 1234", "00301234"},
        {"\n+49 30", "4930"},  // a line break is not trimmed, so the text does not begin with "+"
        {"\t+49 30\t", "030"},
        {"\uFF11\uFF12\uFF13", ""},  // full-width digits are not ASCII digits
        {"030-ABC-12", "03012"},
        {"030\r\n123", "030123"},
        {"12", "12"},
        {"**21#", "21"},
        {"0301234", "0301234"},
        {"+4930 1234", "0301234"},
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(PhoneStore::normalized(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

// Covers the ranking of the sources and the rule that only complete normalised numbers match.
TEST_F(StoreTest, LookupComparesWholeNormalisedNumbersAcrossTheSources)
{
    auto store = makeStore();
    // The keys are 0301234, 12 and 001. Short is stored like the others, but its two digits keep
    // it from being found.
    store->setContacts({row(QStringLiteral("Own"), QStringLiteral("030 1234")), row(QStringLiteral("Short"), QStringLiteral("12")),
                        row(QStringLiteral("US"), QStringLiteral("+1"))});
    store->setAppleContacts({appleRow(QStringLiteral("AppleOwn"), QStringLiteral("+49 30 1234")),
                             appleRow(QStringLiteral("AppleOnly"), QStringLiteral("089 777"))});
    // "0040 555" is kept as 0040555, and "+40 555" reaches the same key because its plus becomes
    // 00. "089777" shares its number with AppleOnly, which shows which of the two sources answers.
    store->setBoxContacts({boxRow(QStringLiteral("Box"), QStringLiteral("0040 555")),
                           boxRow(QStringLiteral("BoxApple"), QStringLiteral("089777"))});

    struct Lookup {
        const char* number;
        const char* found;  // nullptr: none
    };
    auto check = [&](std::initializer_list<Lookup> rows) {
        for (const Lookup& l : rows) {
            std::optional<Contact> c = store->contact(QString::fromUtf8(l.number));
            // An empty result is turned into the text "none", so a missing contact fails the
            // comparison with a readable message instead of dereferencing an empty optional.
            if (!l.found)
                EXPECT_FALSE(c.has_value()) << l.number;
            else
                EXPECT_EQ(c ? c->firstName : QStringLiteral("none"), QString::fromUtf8(l.found)) << l.number;
        }
    };
    check({
        {"0049 30 1234", "Own"},      // own contacts win over the system contacts
        {"+49 (30) 1234", "Own"},
        {"12", nullptr},              // fewer than three digits never match
        {"+1", "US"},                 // 001: three digits
        {"1234", nullptr},            // no suffix matching
        {"089 777", "BoxApple"},      // system contacts are off
        {"+40 555", "Box"},
        {"", nullptr},
    });
    store->setShowAppleContacts(true);
    store->setAppleContacts({appleRow(QStringLiteral("AppleOwn"), QStringLiteral("+49 30 1234")),
                             appleRow(QStringLiteral("AppleOnly"), QStringLiteral("089 777"))});
    // With system contacts on, 089777 moves from BoxApple to AppleOnly, so they rank above the
    // router rows. 0301234 still gives Own, although AppleOwn has the same number.
    check({{"089777", "AppleOnly"}, {"0301234", "Own"}});
    store->setShowAppleContacts(false);
    EXPECT_TRUE(store->appleContacts().isEmpty());  // switching off empties the mirror
}

TEST_F(StoreTest, TheMergedListKeepsOwnDuplicatesAndAddsOtherNumbersOnce)
{
    auto store = makeStore();
    // "030 1" and "0301" are both 0301, yet both rows stay because own contacts are not compared
    // with each other. "Zentrale" normalises to an empty key, which takes part in the comparison
    // like any number.
    store->setContacts({row(QStringLiteral("A"), QStringLiteral("030 1")), row(QStringLiteral("B"), QStringLiteral("0301")),
                        row(QStringLiteral("NoDigits"), QStringLiteral("Zentrale"))});
    store->setShowAppleContacts(true);
    store->setAppleContacts({appleRow(QStringLiteral("AppleDup"), QStringLiteral("+49301")),
                             appleRow(QStringLiteral("AppleNew"), QStringLiteral("040 9"))});
    // BoxDup is dropped because AppleNew already took 0409. BoxNoDigits is dropped because its
    // empty key was taken by the own row NoDigits.
    store->setBoxContacts({boxRow(QStringLiteral("BoxDup"), QStringLiteral("0409")), boxRow(QStringLiteral("BoxNew"), QStringLiteral("0511 2")),
                           boxRow(QStringLiteral("BoxNoDigits"), QStringLiteral("Info"))});
    QStringList names;
    for (const Contact& c : store->allContacts())
        names.append(c.firstName);
    EXPECT_EQ(names, QStringList({"A", "B", "NoDigits", "AppleNew", "BoxNew"}));
}

TEST_F(StoreTest, FavouritesAndVipsWorkOnOwnContactsOnly)
{
    auto store = makeStore();
    Contact own = row(QStringLiteral("Own"), QStringLiteral("030 1234"));
    own.favorite = true;
    store->setContacts({own});
    // Normalises to 0301234 like the own contact, so the calls below that are given this row have
    // an own counterpart; other has none.
    Contact box = boxRow(QStringLiteral("Box"), QStringLiteral("+49 30 1234"));
    Contact other = boxRow(QStringLiteral("Other"), QStringLiteral("040 1"));
    store->setBoxContacts({box, other});

    // Importing a number that is already an own contact returns it, unchanged.
    QByteArray before = readData(QStringLiteral("contacts.json"));
    // Comparing the bytes of contacts.json before and after also catches a change to a saved field
    // that the id check would miss.
    Contact imported = store->importToApp(box, true);
    EXPECT_EQ(imported.id, own.id);
    EXPECT_EQ(readData(QStringLiteral("contacts.json")), before);

    // An external row only ever adds a favourite.
    store->toggleFavorite(box);
    EXPECT_TRUE(store->contacts()[0].favorite);
    // For an own contact the same call is a real toggle and clears the mark, whereas the external
    // row with the same number left it set.
    store->toggleFavorite(own);
    EXPECT_FALSE(store->contacts()[0].favorite);
    store->toggleFavorite(row(QStringLiteral("Stranger"), QStringLiteral("1")));  // neither own nor external
    EXPECT_EQ(store->contacts().size(), 1);

    // No own contact has 0401, so marking this router row first creates an own copy to carry the
    // mark. The copy loses the router identifier and does not become a favourite.
    store->setVIP(other, true);
    ASSERT_EQ(store->contacts().size(), 2);
    const Contact& copy = store->contacts()[1];
    EXPECT_EQ(copy.firstName, "Other");
    EXPECT_FALSE(copy.favorite);
    EXPECT_FALSE(copy.boxIdentifier.has_value());
    EXPECT_EQ(copy.vip, true);
    // The row is fetched from the store again for the next check, because a reference into the
    // list need not stay valid across a change.
    store->setVIP(copy, false);
    EXPECT_FALSE(store->contacts()[1].vip.has_value());  // absent, not false

    // The own contact with the same number stays as well: deletion does not fall back to matching
    // by number.
    store->deleteContact(box);  // a router row is never removed
    EXPECT_EQ(store->contacts().size(), 2);
    EXPECT_EQ(store->boxContacts().size(), 2);

    // The edited copy keeps its id, so upsert replaces the stored row in place: the count stays at
    // two and the row is still first, in memory and in the file.
    Contact edited = store->contacts()[0];
    edited.notes = QStringLiteral("neu");
    store->upsert(edited);
    EXPECT_EQ(store->contacts()[0].notes, "neu");
    EXPECT_EQ(store->contacts().size(), 2);
    QJsonArray stored = QJsonDocument::fromJson(readData(QStringLiteral("contacts.json"))).array();
    EXPECT_EQ(stored[0].toObject().value("notes").toString(), "neu");
}

TEST_F(StoreTest, VipsAreSortedByNameCaseInsensitiveAndStable)
{
    auto store = makeStore();
    auto vip = [](const QString& name, const QString& phone) {
        Contact c = row(name, phone);
        c.vip = true;
        return c;
    };
    // An explicit false must be left out just like an absent mark. Anton would sort first, so a
    // wrong inclusion shows at once.
    Contact notVip = row(QStringLiteral("Anton"), QStringLiteral("9"));
    notVip.vip = false;
    store->setContacts({vip(QStringLiteral("Gustav"), QStringLiteral("1")), vip(QStringLiteral("Kim"), QStringLiteral("2")),
                        vip(QStringLiteral("frieda"), QStringLiteral("3")), notVip, vip(QStringLiteral("Kim"), QStringLiteral("4"))});
    QStringList order;
    // The phone is appended to tell the two Kims apart: 2 must stay before 4, as in the stored
    // order. Comparing case would put "frieda" after the capitalised names.
    for (const Contact& c : store->vipContacts())
        order.append(c.firstName + c.phone);
    EXPECT_EQ(order, QStringList({"frieda3", "Gustav1", "Kim2", "Kim4"}));
}

} // namespace
} // namespace rz

namespace rz {
namespace {

using test::StoreTest;

// The merged list as the contacts page defines it, built from scratch.
QList<Contact> mergedAnew(const PhoneStore& store)
{
    QList<Contact> merged = store.contacts();
    // Own keys are collected before any other source is added, and the own rows are already in the
    // result, so duplicates among them survive.
    QSet<QString> seen;
    for (const Contact& c : store.contacts())
        seen.insert(PhoneStore::normalized(c.phone));
    auto add = [&](const QList<Contact>& rows) {
        for (const Contact& c : rows) {
            QString key = PhoneStore::normalized(c.phone);
            // The key is recorded as soon as a row is taken, so a repeat within one source is
            // dropped as well as one from a later source.
            if (!seen.contains(key)) {
                seen.insert(key);
                merged.append(c);
            }
        }
    };
    // The order decides who wins a shared number: system contacts come first, so a router row with
    // the same key is left out.
    if (store.showAppleContacts())
        add(store.appleContacts());
    add(store.boxContacts());
    return merged;
}

QStringList modelIds(const RecordListModel* model)
{
    return model->ids();
}

// Uses the store's own text form of an id, so the result can be compared directly with what a list
// model reports.
QStringList idsOf(const QList<Contact>& list)
{
    QStringList ids;
    for (const Contact& c : list)
        ids.append(JsonFields::uuidText(c.id));
    return ids;
}

// Single changes of own contacts take shortcuts through the merged list and the lookups;
// after every change of every kind, both are what a fresh build gives.
TEST_F(StoreTest, EveryChangeOfOwnContactsKeepsTheMergedListAndLookupsAsBuiltAnew)
{
    auto store = makeStore();
    store->setContacts({});
    store->setShowAppleContacts(true);
    QList<Contact> box;
    // Gives the router rows 040 100 to 040 105. Apfel below collides with Box 2 on 040 102, while
    // Birne on 040 200 has no router counterpart.
    for (int i = 0; i < 6; ++i)
        box.append(boxRow(QStringLiteral("Box %1").arg(i), QStringLiteral("040 10%1").arg(i)));
    store->setBoxContacts(box);
    store->setAppleContacts({appleRow(QStringLiteral("Apfel"), QStringLiteral("040 102")),
                             appleRow(QStringLiteral("Birne"), QStringLiteral("040 200"))});
    // The fixed seed makes each run perform the same changes, so a reported step number is enough
    // to reproduce a failure.
    QRandomGenerator random(7);
    // About half the draws hit a router number (100 to 105), the rest fall on 200 to 202. With so
    // few values, own duplicates and clashes with Birne come up often.
    auto anyNumber = [&] { return QStringLiteral("040 %1").arg(random.bounded(2) ? 100 + random.bounded(6) : 200 + random.bounded(3)); };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        // Taken before the change but read again after it, by the favourites filter and the lookup
        // check, so it has to reflect the store's current rows.
        const QList<Contact>& own = store->contacts();
        switch (random.bounded(6)) {
        case 0: store->upsert(row(QStringLiteral("Neu %1").arg(step), anyNumber())); break;
        case 1:
            if (!own.isEmpty()) {
                Contact edited = own.at(random.bounded(int(own.size())));
                if (random.bounded(2))
                    edited.firstName = QStringLiteral("Umbenannt %1").arg(step);
                else
                    edited.phone = anyNumber();
                store->upsert(edited);
            }
            break;
        case 2:
            // Deleting the last own row with 040 103 must bring Box 3 back into the merged list
            // and the lookup.
            if (!own.isEmpty())
                store->deleteContact(own.at(random.bounded(int(own.size()))));
            break;
        // The merged list is never empty, since the router rows are always there or covered by own
        // ones, so the random index has a valid range. Picking an external row here can add an own
        // contact.
        case 3: store->toggleFavorite(store->allContacts().at(random.bounded(int(store->allContacts().size())))); break;
        case 4: store->setVIP(store->allContacts().at(random.bounded(int(store->allContacts().size()))), random.bounded(2)); break;
        default: store->importToApp(box.at(random.bounded(int(box.size()))), false); break;
        }
        // Ids are compared first because they show a wrong order or membership briefly; the full
        // comparison then catches a row with outdated fields. Both stop the test at the first bad
        // step.
        ASSERT_EQ(idsOf(store->allContacts()), idsOf(mergedAnew(*store)));
        ASSERT_EQ(store->allContacts(), mergedAnew(*store));
        EXPECT_EQ(modelIds(store->contactBook()->allModel()), idsOf(mergedAnew(*store)));
        QList<Contact> favorites;
        std::copy_if(own.begin(), own.end(), std::back_inserter(favorites), [](const Contact& c) { return c.favorite; });
        EXPECT_EQ(modelIds(store->contactBook()->favoritesModel()), idsOf(favorites));
        EXPECT_EQ(modelIds(store->contactBook()->vipsModel()), idsOf(store->vipContacts()));
        // Looks up the six router numbers in a different spelling: "+49 40 100" and "040 100" both
        // give 040100.
        for (int n = 100; n < 106; ++n) {
            QString number = QStringLiteral("+49 40 %1").arg(n);
            std::optional<Contact> found = store->contact(number);
            const QList<Contact> merged = mergedAnew(*store);
            // When several own contacts share the number, the earliest in the own list must be the
            // one returned.
            auto first = std::find_if(own.begin(), own.end(), [&](const Contact& c) { return PhoneStore::normalized(c.phone) == PhoneStore::normalized(number); });
            if (first != own.end())
                EXPECT_EQ(found, *first);
            else
                EXPECT_TRUE(found && found->isExternal());
        }
    }
}

} // namespace
} // namespace rz
