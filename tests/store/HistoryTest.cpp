// Missed counts, callbacks, earlier calls, the block list and the CSV export.
#include "RecordBuilders.h"
#include "StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace rz {
namespace {

using test::call;
using test::StoreTest;

// Builds a missed call that asks for a callback. Without done, callbackDone stays empty instead of
// becoming false, the same state a reopened row is checked for with has_value().
CallRecord callback(const QString& number, TimePoint when, bool done = false)
{
    CallRecord r = call(number, CallDirection::missed, when);
    r.callbackNeeded = true;
    if (done)
        r.callbackDone = true;
    return r;
}

TEST_F(StoreTest, UnseenMissedCallsAreThoseAfterTheLastLook)
{
    auto store = makeStore();
    // The look is dated exactly clock and the comparison is strict: the missed call at clock + 1
    // counts, those at clock and clock - 1 do not. The incoming and outgoing rows are later still
    // but are not missed calls, which leaves 1.
    store->setHistorySeenAt(clock);
    store->setCalls({call(QStringLiteral("1"), CallDirection::missed, clock + 1),
                     call(QStringLiteral("2"), CallDirection::missed, clock),
                     call(QStringLiteral("3"), CallDirection::missed, clock - 1),
                     call(QStringLiteral("4"), CallDirection::incoming, clock + 5),
                     call(QStringLiteral("5"), CallDirection::outgoing, clock + 5)});
    EXPECT_EQ(store->unseenMissedCount(), 1);
}

TEST_F(StoreTest, OpenCallbacksHoldTheNewestRowPerNumber)
{
    auto store = makeStore();
    // The first four rows are one number in three spellings, and the fourth is already done. Rows
    // 4 and 5 have no digits and fall together, row 6 stands alone, so seven rows give three
    // entries. Each entry is the first row of its number in this newest-first list.
    store->setCalls({callback(QStringLiteral("+49 30 7654321"), clock), callback(QStringLiteral("030 7654321"), clock - 10),
                     callback(QStringLiteral("0307654321"), clock - 20), callback(QStringLiteral("0307654321"), clock - 30, true),
                     callback(QStringLiteral("Anonym"), clock - 40), callback(QStringLiteral("unbekannt"), clock - 50),
                     callback(QStringLiteral("040 1"), clock - 60)});
    QList<CallRecord> open = store->openCallbacks();
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open[0].number, "+49 30 7654321");
    EXPECT_EQ(open[1].number, "Anonym");  // numbers without digits share one entry
    EXPECT_EQ(open[2].number, "040 1");

    // Row 1 is not the row that stands for its number in the open list. Marking it must still
    // reach rows 0 to 3, or row 0 would stay open; only the entry without digits and 040 1 remain.
    store->setCallbackDone(store->calls()[1], true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(store->calls()[i].callbackDone, true) << i;
    EXPECT_EQ(store->openCallbacks().size(), 2);

    // Taking the mark back also works for the whole number and empties callbackDone instead of
    // writing false. Row 3, which was done from the start, loses its mark too.
    store->setCallbackDone(store->calls()[0], false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(store->calls()[i].callbackDone.has_value()) << i;
    EXPECT_EQ(store->openCallbacks().size(), 3);
    EXPECT_EQ(store->openCallbackCount(), 3);
}

TEST_F(StoreTest, EditingARowTrimsTheMemoAndReopensTheCallback)
{
    auto store = makeStore();
    store->setCalls({callback(QStringLiteral("030 1"), clock, true)});
    QUuid id = store->calls()[0].id;

    // Blanks, tabs and line breaks go at both ends, while the space inside the text stays. Asking
    // for a callback on a row that was done clears callbackDone, since needsCallback() would
    // otherwise stay false.
    store->updateCall(id, QStringLiteral(" \n Angebot schicken\t\n"), true);
    EXPECT_EQ(store->calls()[0].memo, QStringLiteral("Angebot schicken"));
    EXPECT_TRUE(store->calls()[0].needsCallback());
    EXPECT_FALSE(store->calls()[0].callbackDone.has_value());

    // A memo of white space alone becomes no memo, not an empty text, and a callback no longer
    // wanted leaves the field unset, not false.
    store->updateCall(id, QStringLiteral(" \n\t "), false);
    EXPECT_FALSE(store->calls()[0].memo.has_value());
    EXPECT_FALSE(store->calls()[0].callbackNeeded.has_value());

    QByteArray before = readData(QStringLiteral("calls.json"));
    clock = clock + 5;
    // An id that no row has must leave the file byte for byte as it was, so no row is added for
    // it.
    store->updateCall(QUuid::createUuid(), QStringLiteral("x"), true);
    EXPECT_EQ(readData(QStringLiteral("calls.json")), before);
}

TEST_F(StoreTest, AConversationClosesTheOpenCallbacksOfItsNumber)
{
    auto store = makeStore();
    // Row 0 has a number of only two digits; rows 1 and 2 are one number in national and
    // international spelling.
    store->setCalls({callback(QStringLiteral("12"), clock), callback(QStringLiteral("030 1"), clock),
                     callback(QStringLiteral("+49301"), clock - 1)});
    QByteArray before = readData(QStringLiteral("calls.json"));

    // The argument equals the number of row 0 exactly, and its callback still stays open: so short
    // a number closes nothing, even on an exact match.
    store->completeCallbacks(QStringLiteral("12"));  // too short
    store->completeCallbacks(QStringLiteral("040 9"));  // nothing open
    EXPECT_EQ(readData(QStringLiteral("calls.json")), before);
    EXPECT_TRUE(store->calls()[0].needsCallback());

    // A third spelling closes both rows at once, because the numbers are compared in normalised
    // form.
    store->completeCallbacks(QStringLiteral("0049 30 1"));
    EXPECT_FALSE(store->calls()[1].needsCallback());
    EXPECT_FALSE(store->calls()[2].needsCallback());
    EXPECT_NE(readData(QStringLiteral("calls.json")), before);
}

TEST_F(StoreTest, PreviousCallsAreTheNewestRowsOfTheNumber)
{
    auto store = makeStore();
    QList<CallRecord> rows;
    // Even rows use +49301 and odd ones 030 1, each one step older than the row before, so the
    // wanted rows are found only if both spellings count as the same number.
    for (int i = 0; i < 5; ++i)
        rows.append(call(i % 2 ? QStringLiteral("030 1") : QStringLiteral("+49301"), CallDirection::incoming, clock - i));
    // The foreign row lands between the second and third match. Cutting the list to three rows
    // before filtering would lose the match at clock - 2, which previous[2] checks for.
    rows.insert(2, call(QStringLiteral("040"), CallDirection::incoming, clock));
    store->setCalls(rows);
    QList<CallRecord> previous = store->previousCalls(QStringLiteral("0301"), 3);
    ASSERT_EQ(previous.size(), 3);
    EXPECT_EQ(previous[0].startedAt, clock);
    EXPECT_EQ(previous[2].startedAt, clock - 2);
    // A part of the number, 30 out of 0301, is no match. A negative limit gives no rows instead of
    // lifting the limit.
    EXPECT_TRUE(store->previousCalls(QStringLiteral("30"), 3).isEmpty());
    EXPECT_TRUE(store->previousCalls(QStringLiteral("0301"), -1).isEmpty());
}

TEST_F(StoreTest, TheBlockListComparesNormalisedNumbersAndTheFilterCatchesAnonymousCallers)
{
    auto store = makeStore();
    // The entry keeps its inner spelling and loses only the outer blanks. The second call is the
    // same number once normalised, so it adds nothing and the label Werbung survives; the third is
    // too short to be taken. One entry is left.
    store->addBlocked(QStringLiteral(" 030 / 123 45 "), QStringLiteral(" Werbung "));
    store->addBlocked(QStringLiteral("+49 30 12345"), QStringLiteral("zweimal"));
    store->addBlocked(QStringLiteral("12"), QString());
    ASSERT_EQ(store->blockedNumbers().size(), 1);
    EXPECT_EQ(store->blockedNumbers()[0].number, "030 / 123 45");
    EXPECT_EQ(store->blockedNumbers()[0].label, "Werbung");
    EXPECT_TRUE(store->isBlocked(QStringLiteral("03012345")));

    // An entry without digits never blocks: only the filter switch blocks anonymous callers.
    BlockedNumber noDigits;
    noDigits.number = QStringLiteral("anonymous");
    QList<BlockedNumber> list = store->blockedNumbers();
    list.append(noDigits);
    // Setting the whole list puts the entry without digits beside the real one, so the list now
    // has two entries.
    store->setBlockedNumbers(list);
    // Hotline is in the list because it is no usual word for a withheld number: what these callers
    // share is that they have no digits, not a certain wording.
    const char* anonymous[] = {"", "anonymous", "UNBEKANNT", "Hotline"};
    for (const char* number : anonymous)
        EXPECT_FALSE(store->isBlocked(QString::fromUtf8(number))) << number;
    CallFilterSettings filter;
    filter.blockAnonymous = true;
    store->setCallFilter(filter);
    for (const char* number : anonymous)
        EXPECT_TRUE(store->isBlocked(QString::fromUtf8(number))) << number;
    // With the filter on, 12 still gets through: it has digits, and addBlocked did not take it
    // above.
    EXPECT_FALSE(store->isBlocked(QStringLiteral("12")));

    // Unblocking by another spelling removes 030 / 123 45 and leaves the entry without digits,
    // which is then removed by handing over the entry itself.
    store->unblock(QStringLiteral("0049 30 12345"));
    EXPECT_EQ(store->blockedNumbers().size(), 1);
    store->removeBlocked(store->blockedNumbers()[0]);
    EXPECT_TRUE(store->blockedNumbers().isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("blocked.json"))).array().size(), 0);
}

TEST_F(StoreTest, CsvOfASmallHistoryMatchesTheGoldenFile)
{
    auto store = makeStore();
    Contact ida;
    ida.firstName = QStringLiteral("Ida");
    ida.lastName = QStringLiteral("Berg");
    // This is the number of the first row in national spelling, while that row carries a different
    // contactName. The golden file thereby fixes which name the export shows.
    ida.phone = QStringLiteral("030 7654321");
    store->setContacts({ida});

    QList<CallRecord> rows;
    CallRecord known = call(QStringLiteral("+49 30 7654321"), CallDirection::incoming, at(2024, 3, 31, 9, 5), 75);
    known.contactName = QStringLiteral("Alter Name");
    // The memo holds the column separator, quotation marks and a line break, the characters that
    // would split a field if written as they are.
    known.memo = QStringLiteral("Angebot; \"dringend\"\r\nbis Freitag");
    rows.append(known);
    CallRecord missed = call(QStringLiteral("0171 555"), CallDirection::missed, at(2024, 3, 30, 23, 59));
    // Spreadsheet programs take a cell that starts with =, @, - or + for a formula. These rows
    // begin a name, a memo or a number with each of them, and the golden file fixes how they are
    // written.
    missed.contactName = QStringLiteral("=HYPERLINK(\"http://x\")");
    missed.note = QStringLiteral("Nachricht hinterlassen");
    missed.callbackNeeded = true;
    rows.append(missed);
    CallRecord out = call(QStringLiteral("+1 555 0100"), CallDirection::outgoing, at(2024, 1, 2, 14, 0), 3725.4);
    out.contactName = QStringLiteral("@Zentrale");
    out.callbackNeeded = true;
    out.callbackDone = true;
    out.memo = QStringLiteral("-Rückfrage");
    rows.append(out);
    CallRecord plus = call(QStringLiteral("+49+cmd|' /C calc'!A0"), CallDirection::incoming, at(2024, 1, 2, 8, 0), 0.4);
    rows.append(plus);

    QFile golden(QStringLiteral(RZ_TEST_DATA_DIR "/history.csv"));
    // The golden file is opened without text mode, so its line ends are compared as they stand.
    // Any change to the export's format needs a matching change there.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(store->csv(rows).toStdString(), QString::fromUtf8(golden.readAll()).toStdString());

    // Without rows the export is still the header line with its line end, not an empty text.
    EXPECT_EQ(store->csv({}), QStringLiteral("Datum;Uhrzeit;Richtung;Name;Nummer;Dauer;Hinweis;Notiz;Rückruf\r\n"));
}

} // namespace
} // namespace rz

namespace rz {
namespace {

using test::StoreTest;

// The row of a finished call is worked out from itself: it counts at once and, when it asks
// for a callback, is that number's open callback.
TEST_F(StoreTest, ANewRowCountsAndOpensItsCallbackAtOnce)
{
    auto store = makeStore();
    store->setHistorySeenAt(clock);
    // The older call lies before the last look, so it does not add to the missed count, but its
    // callback is open all the same. The two are independent.
    CallRecord older = test::missedCall(QStringLiteral("030 1"), clock - 60);
    older.callbackNeeded = true;
    store->setCalls({older});
    EXPECT_EQ(store->unseenMissedCount(), 0);

    // This call asks for no callback: the count rises to 1 while the open list still holds only
    // the older row.
    store->insertCall(test::missedCall(QStringLiteral("030 2"), clock + 1));
    EXPECT_EQ(store->unseenMissedCount(), 1);
    EXPECT_EQ(store->badgeCount(), 1);
    EXPECT_EQ(store->history()->openCallbacksModel()->ids(), QStringList{JsonFields::uuidText(older.id)});

    // This is the older row's number in international spelling. The new row takes its place in the
    // open list, so the count of callbacks stays 1 while the missed count goes to 2.
    CallRecord again = test::missedCall(QStringLiteral("+49 30 1"), clock + 2);
    again.callbackNeeded = true;
    store->insertCall(again);
    EXPECT_EQ(store->unseenMissedCount(), 2);
    EXPECT_EQ(store->history()->openCallbacksModel()->ids(), QStringList{JsonFields::uuidText(again.id)});
    EXPECT_EQ(store->history()->property("openCallbackCount").toInt(), 1);
}


// The open callbacks, the callback marks, the missed count and the file follow every kind
// of change in any order as if worked out afresh from the rows; the changes come faster
// than the file is written.
TEST_F(StoreTest, HistoryStaysConsistentThroughEveryKindOfChange)
{
    auto store = makeStore();
    store->setHistorySeenAt(clock);
    // The fixed seed gives the same run of choices each time, so a failure at a traced step can be
    // repeated.
    QRandomGenerator random(11);
    // Only five numbers, 030 550 to 030 554, are in use, so rows soon share a number and the rule
    // of one entry per number is put to work.
    auto anyNumber = [&] { return QStringLiteral("030 55%1").arg(random.bounded(5)); };
    // The plain rule to check against: go through the rows in list order and take the first open
    // one of each number. A done row is not added to seen, so it does not hide an open row further
    // down.
    auto openAfresh = [](const QList<CallRecord>& rows) {
        QList<CallRecord> open;
        QSet<QString> seen;
        for (const CallRecord& r : rows) {
            if (r.needsCallback() && !seen.contains(PhoneStore::normalized(r.number))) {
                seen.insert(PhoneStore::normalized(r.number));
                open.append(r);
            }
        }
        return open;
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const QList<CallRecord>& rows = store->calls();
        // The lambda returns a copy of the row, so the argument stays valid while the store
        // changes its own list.
        auto anyRow = [&] { return rows.at(random.bounded(int(rows.size()))); };
        // An empty list allows only an insertion, because anyRow needs a row to pick. Insertion
        // has two of the seven cases and deletion one, so the list tends to grow.
        switch (rows.isEmpty() ? 0 : random.bounded(7)) {
        case 0:
        case 1: {
            CallRecord r = random.bounded(2) ? callback(anyNumber(), clock + step, random.bounded(3) == 0)
                                             : call(anyNumber(), CallDirection::incoming, clock + step);
            store->insertCall(r);
            break;
        }
        case 2: store->updateCall(anyRow().id, QStringLiteral("Notiz %1").arg(step), random.bounded(2)); break;
        case 3: store->setCallbackDone(anyRow(), random.bounded(2)); break;
        case 4: store->completeCallbacks(anyNumber()); break;
        case 5: store->history()->deleteCall(JsonFields::uuidText(anyRow().id)); break;
        default:
            // About one step in 56 hands over the whole list reversed, which can make another row
            // the first of its number. Otherwise this case changes nothing and the checks run
            // again on the same rows.
            if (random.bounded(8) == 0) {
                QList<CallRecord> reordered = rows;
                std::reverse(reordered.begin(), reordered.end());
                store->setCalls(reordered);
            }
            break;
        }
        const QList<CallRecord> open = openAfresh(store->calls());
        // These checks end the test at the first mismatch, since later steps build on the same
        // store and would only repeat the error.
        ASSERT_EQ(store->openCallbacks(), open);
        QStringList openIds;
        for (const CallRecord& r : open)
            openIds.append(JsonFields::uuidText(r.id));
        ASSERT_EQ(store->history()->openCallbacksModel()->ids(), openIds);
        ASSERT_EQ(store->unseenMissedCount(),
                  std::count_if(rows.begin(), rows.end(), [&](const CallRecord& r) { return r.direction == CallDirection::missed && r.startedAt > clock; }));
    }
    // The rows are copied first, then a new store has to read the same rows in the same order from
    // the data files.
    QList<CallRecord> kept = store->calls();
    EXPECT_EQ(makeStore()->calls(), kept);
}

} // namespace
} // namespace rz
