// The data files' journals as a start finds them after the process was killed: the changes
// since the file's last write are replayed (also when the file already holds them), a line
// cut short at the end is dropped, and a damaged journal is set aside without stopping the
// start.
#include "RecordBuilders.h"
#include "StoreFixture.h"

#include "store/files/ListJournal.h"
#include "support/qt/FilesAndOutput.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace rz {
namespace journal_test {

using test::missedCall;
using test::StoreTest;

QByteArray lines(const QList<RecordList<CallRecord>::Change>& changes)
{
    return ListJournal::lines<CallRecord>(changes);
}

RecordList<CallRecord>::Change put(qsizetype at, const CallRecord& row)
{
    return {RecordList<CallRecord>::Change::Kind::put, at, {row}, {}};
}

RecordList<CallRecord>::Change removal(const QUuid& id)
{
    return {RecordList<CallRecord>::Change::Kind::remove, 0, {}, id};
}

QStringList numbers(const PhoneStore& store)
{
    QStringList found;
    for (const CallRecord& r : store.calls())
        found << r.number;
    return found;
}

TEST_F(StoreTest, AJournalIsReplayedOntoItsFileWhetherOrNotTheFileHoldsItsChanges)
{
    CallRecord first = missedCall(QStringLiteral("0301"), clock);
    CallRecord second = missedCall(QStringLiteral("0302"), clock);
    CallRecord third = missedCall(QStringLiteral("0303"), clock);
    makeStore()->setCalls({first});
    flushStores();
    const QByteArray file = readData(QStringLiteral("calls.json"));
    first.memo = QStringLiteral("Notiz");
    const QByteArray journal = lines({put(0, second), put(1, first), put(0, third), removal(second.id)});

    // Killed before the write: the file is older than every line.
    writeData(QStringLiteral("calls.json.journal"), journal);
    {
        auto store = makeStore();
        EXPECT_EQ(numbers(*store), (QStringList{QStringLiteral("0303"), QStringLiteral("0301")}));
        EXPECT_EQ(store->calls().at(1).memo, QStringLiteral("Notiz"));
        EXPECT_TRUE(store->error().isEmpty());
    }
    // Then folded into the file, which emptied the journal.
    EXPECT_EQ(readData(QStringLiteral("calls.json.journal")), "");
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("calls.json"))).array().size(), 2);

    // Killed after the write and before the journal was emptied: the same rows, none twice.
    writeData(QStringLiteral("calls.json.journal"), journal);
    auto store = makeStore();
    EXPECT_EQ(numbers(*store), (QStringList{QStringLiteral("0303"), QStringLiteral("0301")}));
    EXPECT_NE(readData(QStringLiteral("calls.json")), file);
}

TEST_F(StoreTest, AJournalCutShortAtItsEndIsReadUpToItsLastWholeLine)
{
    CallRecord first = missedCall(QStringLiteral("0301"), clock);
    CallRecord second = missedCall(QStringLiteral("0302"), clock);
    QByteArray whole = lines({put(0, first)});
    QByteArray cut = lines({put(0, second)});
    cut.chop(7);
    writeData(QStringLiteral("calls.json.journal"), whole + cut);
    auto store = makeStore();
    EXPECT_EQ(numbers(*store), QStringList{QStringLiteral("0301")});
    // The operation whose line was cut never returned: nothing to tell the user.
    EXPECT_TRUE(store->error().isEmpty());
    store->insertCall(second);
    auto again = makeStore();
    EXPECT_EQ(numbers(*again), (QStringList{QStringLiteral("0302"), QStringLiteral("0301")}));
}

TEST_F(StoreTest, ADamagedJournalIsSetAsideAndTheStartGoesOn)
{
    CallRecord first = missedCall(QStringLiteral("0301"), clock);
    CallRecord second = missedCall(QStringLiteral("0302"), clock);
    const QByteArray damaged = lines({put(0, first)}) + "P x [{}]\n" + lines({put(0, second)});
    writeData(QStringLiteral("calls.json.journal"), damaged);
    auto store = makeStore();
    // The changes before the damage count.
    EXPECT_EQ(numbers(*store), QStringList{QStringLiteral("0301")});
    QString copy = dataPath(QStringLiteral("calls.json.journal.sicherung-%1").arg(clockSeconds()));
    EXPECT_EQ(store->error(), QStringLiteral("Die Datei „calls.json.journal“ war beschädigt und wurde beiseitegelegt als „%1“.").arg(copy));
    EXPECT_EQ(test::readFile(copy), damaged);
    store->insertCall(second);
    auto again = makeStore();
    EXPECT_EQ(numbers(*again), (QStringList{QStringLiteral("0302"), QStringLiteral("0301")}));
    EXPECT_TRUE(again->error().isEmpty());
}

} // namespace journal_test
} // namespace rz
