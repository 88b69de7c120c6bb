// The history page's rows in C++: the filters offered and their titles, the own list under
// filter and search in day order with its sections and texts, and the router's list.
#include "HistoryFixture.h"
#include "store/history/CallHistory.h"
#include "ui/main/BoxHistoryRows.h"
#include "ui/main/HistoryFilters.h"
#include "ui/main/HistoryRows.h"

namespace rz::test {
namespace history_rows_test {

// Reads one role of every row through the model's public interface, as a view would. Values become
// strings, so a bool is compared as "true" or "false".
QStringList column(const QAbstractItemModel& model, const QByteArray& role)
{
    // The default is -1 because key() would otherwise return 0 for an unknown name, and 0 is Qt's
    // display role.
    const int number = model.roleNames().key(role, -1);
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row, 0), number).toString());
    return values;
}

// The router's segment needs both conditions, so either one alone leaves the three own filters. A
// count of zero leaves the callbacks title bare; 3 adds "(3)".
TEST(HistoryFilters, RouterSegmentOnlyWithItsCallListAndCallbacksCounted)
{
    EXPECT_EQ(HistoryFilters::offered(false, true), (QStringList{"all", "missed", "callbacks"}));
    EXPECT_EQ(HistoryFilters::offered(true, false), (QStringList{"all", "missed", "callbacks"}));
    EXPECT_EQ(HistoryFilters::offered(true, true), (QStringList{"all", "missed", "callbacks", "box"}));
    HistoryFilters bar;
    bar.setRouterEnabled(true);
    bar.setRouterCallList(true);
    EXPECT_EQ(bar.titles(), (QStringList{"Alle", "Verpasst", "Rückrufe", "FRITZ!Box"}));
    bar.setOpenCallbacks(3);
    EXPECT_EQ(bar.titles().at(2), "Rückrufe (3)");
    // Filters are known by their keys such as "all", not by the titles shown.
    EXPECT_FALSE(HistoryFilters::isFilter(QStringLiteral("Alle")));
}

TEST_F(HistoryTest, ThreeOpenCallbacksOfOneNumberCountOnceAndShowTheNewest)
{
    clock = berlinTime(2025, 3, 5, 12, 0);
    QList<CallRecord> rows;
    // Three spellings of one number. The list's size grows with each turn, so the calls lie at
    // 12:00, 11:50 and 11:40, newest first.
    for (const char* number : {"+49 30 1234567", "030 1234567", "0049301234567"}) {
        CallRecord r = missedCall(QString::fromUtf8(number), clock - 600 * rows.size());
        r.callbackNeeded = true;
        rows.append(r);
    }
    store().setCalls(rows);
    HistoryFilters bar;
    bar.setOpenCallbacks(store().openCallbackCount());
    EXPECT_EQ(bar.titles().at(2), "Rückrufe (1)");

    HistoryRows list(store(), calendar());
    list.setFilter(QStringLiteral("callbacks"));
    // The one row left is the newest call, in its own spelling.
    EXPECT_EQ(column(list, "number"), QStringList{"+49 30 1234567"});
    int countChanges = 0;
    // Connected before the change, so that every announcement it causes is counted.
    QObject::connect(store().history(), &CallHistory::openCallbackCountChanged, [&] { ++countChanges; });
    // Marking one of the three calls settles the number: the loop at the end finds all three done,
    // and the open list, built before, empties by itself.
    store().history()->setCallbackDone(rows.at(0), true);
    EXPECT_EQ(list.rowCount(), 0);
    // The segment's title binds to the count, so the change must be announced.
    EXPECT_EQ(store().openCallbackCount(), 0);
    // One announcement for the whole change, not one for each of the three calls.
    EXPECT_EQ(countChanges, 1);
    for (const CallRecord& r : store().calls())
        EXPECT_EQ(r.callbackDone, true) << r.number.toStdString();
}

// One filter with one search text, and the numbers of the rows expected from them.
struct SearchCase {
    const char* filter;
    const char* search;
    QStringList numbers;  // shown, in order
};

TEST_F(HistoryTest, FilterAndSearchKeepTheRowsThePageShows)
{
    clock = berlinTime(2025, 3, 5, 12, 0);
    addContact(QStringLiteral("Ida"), QStringLiteral("Berg"), QStringLiteral("030 111"));
    // Matches the contact through the number although the spelling differs, which the searches "30
    // 1" and "030" below depend on.
    CallRecord ida = call(QStringLiteral("+49 30 111"), CallDirection::incoming, clock - 60, 75);
    ida.contactName = QStringLiteral("Alter Name");  // the contact found now wins
    CallRecord bernd = missedCall(QStringLiteral("0171 222"), clock - 120);
    bernd.contactName = QStringLiteral("Bernd Maier");
    bernd.callbackNeeded = true;
    CallRecord memo = call(QStringLiteral("040 333"), CallDirection::outgoing, clock - 180);
    memo.memo = QStringLiteral("Angebot SCHICKEN");
    // The word stands in the number field itself, so it is shown and found like any other number.
    CallRecord anonymous = missedCall(QStringLiteral("Unbekannt"), clock - 240);
    CallRecord empty = call(QString(), CallDirection::incoming, clock - 300);
    empty.contactName = QString();  // an empty stored name counts as none
    store().setCalls({ida, bernd, memo, anonymous, empty});

    // The single blank at the end finds the three numbers written with a blank; "Unbekannt" and
    // the empty number have none and drop out.
    const SearchCase cases[] = {
        {"all", "", {"+49 30 111", "0171 222", "040 333", "Unbekannt", ""}},
        {"missed", "", {"0171 222", "Unbekannt"}},
        {"callbacks", "", {"0171 222"}},
        {"box", "", {}},
        {"all", "ida", {"+49 30 111"}},  // the contact's name, any case
        {"all", "alter", {}},  // the stored name no longer counts once a contact is found
        {"all", "MAIER", {"0171 222"}},
        {"all", "30 1", {"+49 30 111"}},  // part of the number as written
        {"all", "030", {}},  // not as the contact writes it
        {"all", "angebot", {"040 333"}},
        {"all", "unbek", {"Unbekannt"}},  // an empty number is searched as it stands
        {"missed", "angebot", {}},
        {"callbacks", "bernd", {"0171 222"}},
        {"all", " ", {"+49 30 111", "0171 222", "040 333"}},  // blanks are search text too
    };
    // One list runs through all the cases, so whatever it remembers from an earlier filter or
    // search would show up as a wrong row in a later one.
    HistoryRows list(store(), calendar());
    for (const SearchCase& c : cases) {
        list.setFilter(QString::fromUtf8(c.filter));
        list.setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(column(list, "number"), c.numbers) << c.filter << " / " << c.search;
    }
    list.setFilter(QStringLiteral("all"));
    list.setSearch(QString());
    // The name is the contact's, else the one stored with the call, else the number. The stored
    // "Alter Name" therefore never shows, and the third row shows 040 333.
    EXPECT_EQ(column(list, "name"),
              (QStringList{"Ida Berg", "Bernd Maier", "040 333", "Unbekannt", ""}));  // an empty number stands as it is
    EXPECT_EQ(column(list, "detail"), (QStringList{"Eingehend · +49 30 111", "Verpasst · 0171 222",
                                                   "Ausgehend · 040 333", "Verpasst · Unbekannt", "Eingehend · "}));
    // Only a contact found in the store counts; the name stored with Bernd's call does not make
    // him one.
    EXPECT_EQ(column(list, "hasContact"), (QStringList{"true", "false", "false", "false", "false"}));
    EXPECT_EQ(column(list, "symbol"), (QStringList{"phone.arrow.down.left", "phone.down.fill", "phone.arrow.up.right",
                                                   "phone.down.fill", "phone.arrow.down.left"}));
    // An unknown filter must end up as "all" instead of leaving a list that matches nothing.
    list.setFilter(QStringLiteral("nonsense"));
    EXPECT_EQ(list.filter(), "all");

    // What the search remembers of the rows follows a renamed contact and a new row.
    list.setSearch(QStringLiteral("ida"));
    // The search has to have found the row under the old name first, or its disappearance below
    // would prove nothing.
    ASSERT_EQ(list.rowCount(), 1);
    QList<Contact> contacts = store().contacts();
    for (Contact& c : contacts) {
        if (c.firstName == u"Ida")
            c.firstName = QStringLiteral("Eva");
    }
    // The loop changed a copy of the list; the store and the rows learn of the new name only here.
    store().setContacts(contacts);
    // The search text is still "ida", so the row goes without the search being set again.
    EXPECT_EQ(list.rowCount(), 0);
    list.setSearch(QStringLiteral("EVA"));
    EXPECT_EQ(column(list, "number"), QStringList{"+49 30 111"});
    // Inserted while "EVA" is being searched: it matches through its memo and comes first because
    // it is the newest.
    CallRecord eva = call(QStringLiteral("0170 4"), CallDirection::incoming, clock);
    eva.memo = QStringLiteral("für Eva");
    store().insertCall(eva);
    EXPECT_EQ(column(list, "number"), (QStringList{"0170 4", "+49 30 111"}));
}

TEST_F(HistoryTest, RowsComeInDayOrderWithTheirSectionsAndTexts)
{
    clock = berlinTime(2025, 3, 5, 12, 0);
    // Newest first as the store keeps them, except for a row written after the clock was
    // set back (it lands with its own day) and one of an earlier day among today's.
    store().setCalls({
        call(QStringLiteral("1"), CallDirection::incoming, berlinTime(2025, 3, 5, 0, 1), 3725),
        call(QStringLiteral("2"), CallDirection::incoming, berlinTime(2025, 3, 4, 23, 59), 0),
        call(QStringLiteral("3"), CallDirection::incoming, berlinTime(2025, 3, 5, 9, 30), 95),
        call(QStringLiteral("4"), CallDirection::incoming, berlinTime(2025, 2, 26, 8, 0)),
        call(QStringLiteral("5"), CallDirection::incoming, berlinTime(2025, 3, 9, 8, 0)),
        call(QStringLiteral("6"), CallDirection::incoming, TimePoint(1e300)),
    });
    HistoryRows list(store(), calendar());
    // Days run from the latest to the earliest, and inside a day the store's order stays: "1" from
    // 00:01 keeps its place before "3" from 09:30. The moment that has no date comes last.
    EXPECT_EQ(column(list, "number"), (QStringList{"5", "1", "3", "2", "4", "6"}));
    // A section is the ISO date, a bar and the day's title. 26 February is exactly seven days
    // before 5 March, so it gets the full date; 9 March lies ahead and gets its weekday. Without a
    // date the part before the bar is empty.
    EXPECT_EQ(column(list, "section"),
              (QStringList{"2025-03-09|Sonntag", "2025-03-05|Heute", "2025-03-05|Heute", "2025-03-04|Gestern",
                           "2025-02-26|Mi., 26. Februar 2025", "|Ohne Datum"}));
    // A duration of 0 shows nothing, the same as none; 3725 seconds show as 1:02:05 and 95 as
    // 1:35.
    EXPECT_EQ(column(list, "durationShown"), (QStringList{"", "1:02:05", "1:35", "", "", ""}));
    EXPECT_EQ(column(list, "timeText"), (QStringList{"08:00", "00:01", "09:30", "23:59", "08:00", ""}));

    // A new call at the front stays one inserted row for the views.
    int inserted = 0;
    int resets = 0;
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&list, &QAbstractItemModel::modelReset, [&] { ++resets; });
    store().insertCall(call(QStringLiteral("7"), CallDirection::missed, clock));
    // The new call is first in the store but second here, since the row dated 9 March has a later
    // day.
    EXPECT_EQ(column(list, "number").mid(0, 3), (QStringList{"5", "7", "1"}));
    // Either one insertion or one reset passes; both together, or several of one kind, do not.
    EXPECT_EQ(inserted + resets, 1);
}

struct RouterCase {
    const char* what;
    BoxCall call;
    const char* title;
    const char* detail;
    const char* symbol;
};

// Builds a router call from plain literals. Calls that give no duration get 0, which the rows show
// as an empty text.
BoxCall boxCall(const char* id, CallDirection direction, bool rejected, const char* number, const char* name,
                const char* device, TimePoint date = {}, double duration = 0)
{
    BoxCall c;
    c.id = QString::fromUtf8(id);
    c.direction = direction;
    c.rejected = rejected;
    c.number = QString::fromUtf8(number);
    c.name = QString::fromUtf8(name);
    c.device = QString::fromUtf8(device);
    c.date = date;
    c.duration = duration;
    return c;
}

TEST_F(HistoryTest, RouterRowsNameTheCallAndItsWay)
{
    clock = berlinTime(2025, 3, 5, 12, 0);
    addContact(QStringLiteral("Ida"), QStringLiteral("Berg"), QStringLiteral("030 111"));
    const TimePoint t = clock - 60;
    // Rejected goes before the direction in both word and symbol, as the last case shows with an
    // incoming call. The title is the contact, else the router's name, else the number, else
    // "Unbekannt". Empty parts of the detail vanish together with their separator.
    const RouterCase cases[] = {
        {"rejected at a device", boxCall("1", CallDirection::missed, true, "0171 2", "", "Küche", t),
         "0171 2", "Abgewiesen · 0171 2 · an Küche", "phone.down.circle"},
        {"a contact's number", boxCall("2", CallDirection::incoming, false, "+49 30 111", "Router-Name", "", t),
         "Ida Berg", "Eingehend · +49 30 111", "phone.arrow.down.left"},
        {"the router's name", boxCall("3", CallDirection::outgoing, false, "040 9", "Hafen", "Büro", t),
         "Hafen", "Ausgehend · 040 9 · an Büro", "phone.arrow.up.right"},
        {"nothing known", boxCall("4", CallDirection::missed, false, "", "", "", t), "Unbekannt", "Verpasst",
         "phone.down.fill"},
        {"rejected, nothing known", boxCall("5", CallDirection::incoming, true, "", "", "Flur", t), "Unbekannt",
         "Abgewiesen · an Flur", "phone.down.circle"},
    };
    QList<BoxCall> calls;
    for (const RouterCase& c : cases)
        calls.append(c.call);
    FritzBoxSyncTestPeer::setCalls(router(), calls);
    BoxHistoryRows list(store(), router(), calendar());
    // Stops here if the counts differ, because the loop uses the row number as an index into the
    // cases.
    ASSERT_EQ(list.rowCount(), int(std::size(cases)));
    for (int i = 0; i < list.rowCount(); ++i) {
        EXPECT_EQ(column(list, "title").at(i), QString::fromUtf8(cases[i].title)) << cases[i].what;
        EXPECT_EQ(column(list, "detail").at(i), QString::fromUtf8(cases[i].detail)) << cases[i].what;
        EXPECT_EQ(column(list, "symbol").at(i), QString::fromUtf8(cases[i].symbol)) << cases[i].what;
    }
    // Anonymous are the calls with neither number nor name; a device alone changes nothing.
    EXPECT_EQ(column(list, "isAnonymous"), (QStringList{"false", "false", "false", "true", "true"}));
    // A name sent by the router is not a contact, so only the second call has one.
    EXPECT_EQ(column(list, "hasContact"), (QStringList{"false", "true", "false", "false", "false"}));

    // The search: the title, the number as written, or the contact's name.
    const std::pair<const char*, QStringList> searches[] = {
        {"ida", {"2"}}, {"HAFEN", {"3"}}, {"0171", {"1"}}, {"unbekannt", {"4", "5"}}, {"küche", {}}, {"", {"1", "2", "3", "4", "5"}},
    };
    // "unbekannt" finds calls by the title they show although their fields are empty, while
    // "küche" finds nothing because the device is not searched.
    for (const auto& [text, ids] : searches) {
        list.setSearch(QString::fromUtf8(text));
        EXPECT_EQ(column(list, "id"), ids) << text;
    }
}

TEST_F(HistoryTest, RouterRowsAreGroupedByDayInTheRoutersOrder)
{
    clock = berlinTime(2025, 3, 5, 12, 0);
    // The days alternate on purpose, so the rows have to be regrouped. The call at 10:00 stands
    // before the one at 11:00 to show that times inside a day are not sorted.
    FritzBoxSyncTestPeer::setCalls(router(), {
        boxCall("a", CallDirection::incoming, false, "1", "", "", berlinTime(2025, 3, 4, 10, 0), 95),
        boxCall("b", CallDirection::incoming, false, "2", "", "", berlinTime(2025, 3, 5, 9, 0)),
        boxCall("c", CallDirection::incoming, false, "3", "", "", berlinTime(2025, 3, 4, 11, 0)),
        boxCall("d", CallDirection::incoming, false, "4", "", "", berlinTime(2025, 3, 5, 8, 0)),
    });
    BoxHistoryRows list(store(), router(), calendar());
    // 5 March comes first with b and d, then 4 March with a and c, each pair in the order the
    // router gave.
    EXPECT_EQ(column(list, "id"), (QStringList{"b", "d", "a", "c"}));
    EXPECT_EQ(column(list, "section"),
              (QStringList{"2025-03-05|Heute", "2025-03-05|Heute", "2025-03-04|Gestern", "2025-03-04|Gestern"}));
    EXPECT_EQ(column(list, "durationShown"), (QStringList{"", "", "1:35", ""}));
    // The list already exists, so it has to notice by itself that the router's calls are gone.
    FritzBoxSyncTestPeer::setCalls(router(), {});
    EXPECT_EQ(list.rowCount(), 0);
}

} // namespace history_rows_test
} // namespace rz::test
