// Lookups in a large store and the cost of writing a long history when a call ends.
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace rz {
namespace {

QString numberFor(int i)
{
    return QStringLiteral("+49 (%1) %2").arg(30 + i % 900).arg(1000000 + i);
}

// A store in a temporary folder, filled with the given number of contacts and history rows.
struct LargeStore {
    LargeStore(int contactCount, int callCount)
        : prefs(folder.filePath(QStringLiteral("prefs.json")))
    {
        PhoneStore::Environment environment;
        environment.directory = folder.filePath(QStringLiteral("data"));
        environment.preferences = &prefs;
        environment.now = [] { return TimePoint(750000000); };
        store = std::make_unique<PhoneStore>(std::move(environment));
        QList<Contact> contacts;
        for (int i = 0; i < contactCount; ++i) {
            Contact c;
            c.firstName = QStringLiteral("Vorname%1").arg(i);
            c.lastName = QStringLiteral("Nachname");
            c.phone = numberFor(i);
            contacts.append(c);
        }
        store->setContacts(contacts);
        QList<CallRecord> calls;
        for (int i = 0; i < callCount; ++i) {
            CallRecord r;
            r.number = i == 1 ? numberFor(1) : numberFor(2 + i % (contactCount + 500));
            r.contactName = QStringLiteral("Name %1").arg(i);
            r.direction = i % 3 ? CallDirection::incoming : CallDirection::missed;
            r.startedAt = TimePoint(750000000 - i * 60.0);
            r.duration = i % 400;
            r.note = i % 7 ? std::nullopt : std::optional<QString>(QStringLiteral("Ansage abgespielt"));
            calls.append(r);
        }
        store->setCalls(calls);
    }

    QTemporaryDir folder;
    Preferences prefs;
    std::unique_ptr<PhoneStore> store;
};

void LookupAmong10000Contacts(benchmark::State& state)
{
    LargeStore large(10000, 0);
    // The last contact, written the other way: the whole list is searched.
    QString wanted = QStringLiteral("0%1%2").arg(30 + 9999 % 900).arg(1000000 + 9999);
    for (auto _ : state)
        benchmark::DoNotOptimize(large.store->contact(wanted));
}
BENCHMARK(LookupAmong10000Contacts)->Unit(benchmark::kMicrosecond);

void PreviousCallsAmong50000Rows(benchmark::State& state)
{
    LargeStore large(100, 50000);
    // A number with a single early row: the rest of the history is scanned for more.
    QString wanted = numberFor(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(large.store->previousCalls(wanted, 3));
    state.counters["found"] = double(large.store->previousCalls(wanted, 3).size());
}
BENCHMARK(PreviousCallsAmong50000Rows)->Unit(benchmark::kMicrosecond);

void BlockTestAgainst50000RowHistory(benchmark::State& state)
{
    LargeStore large(100, 50000);
    for (int i = 0; i < 200; ++i)
        large.store->addBlocked(numberFor(5000 + i), QString());
    QString caller = numberFor(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(large.store->isBlocked(caller));
}
BENCHMARK(BlockTestAgainst50000RowHistory)->Unit(benchmark::kMicrosecond);

// What ending a call costs with a long history: the new row goes in and the whole file of
// about 50,000 rows is written atomically.
void WriteHistoryOf50000Rows(benchmark::State& state)
{
    LargeStore large(100, 50000);
    CallRecord row;
    row.number = numberFor(1);
    row.direction = CallDirection::outgoing;
    row.startedAt = TimePoint(750000100);
    row.duration = 42;
    for (auto _ : state) {
        row.id = QUuid::createUuid();
        large.store->insertCall(row);
    }
    state.counters["rows"] = double(large.store->calls().size());
}
BENCHMARK(WriteHistoryOf50000Rows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rz

BENCHMARK_MAIN();
