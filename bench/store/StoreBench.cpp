// The store on a large real-sized data set (10,000 contacts, 100,000 history rows): loading,
// what one change costs the main thread, the contacts page's search, and lookups.
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/contacts/VCardContacts.h"
#include "store/files/JsonRecordReader.h"
#include "store/files/JsonWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>

namespace rz {
namespace {

QString numberFor(int i)
{
    return QStringLiteral("+49 (%1) %2").arg(30 + i % 900).arg(1000000 + i);
}

QList<Contact> contactList(int count)
{
    static const char16_t* lastNames[] = {u"Müller", u"Schmidt", u"Schneider", u"Fischer", u"Weber", u"Meyer", u"Wagner", u"Becker"};
    QList<Contact> contacts;
    for (int i = 0; i < count; ++i) {
        Contact c;
        c.firstName = QStringLiteral("Vorname%1").arg(i);
        c.lastName = QString::fromUtf16(lastNames[i % 8]);
        c.phone = numberFor(i);
        c.email = i % 3 ? QString() : QStringLiteral("person%1@example.org").arg(i);
        c.favorite = i % 50 == 0;
        contacts.append(c);
    }
    return contacts;
}

// A history as a telephone keeps it: the callers repeat (most are contacts, named as they
// were when the call ended), a note on calls an announcement took, now and then a memo or
// a callback.
QList<CallRecord> callList(int count, int contactCount)
{
    QList<CallRecord> calls;
    for (int i = 0; i < count; ++i) {
        CallRecord r;
        int caller = 2 + (i * 7919) % (contactCount + 500);
        r.number = i == 1 ? numberFor(1) : numberFor(caller);
        if (caller < contactCount)
            r.contactName = QStringLiteral("Vorname%1 Müller").arg(caller);
        r.direction = i % 3 ? CallDirection::incoming : CallDirection::missed;
        r.startedAt = TimePoint(750000000 - i * 600.0);
        r.duration = i % 3 ? i % 400 : 0;
        r.note = i % 7 ? std::nullopt : std::optional<QString>(QStringLiteral("Ansage abgespielt, Nachricht aufgenommen"));
        if (i % 50 == 0)
            r.memo = QStringLiteral("Bitte zurückrufen wegen Termin");
        if (i % 40 == 0)
            r.callbackNeeded = true;
        calls.append(r);
    }
    return calls;
}

// A data folder and preference file filled once; each store made on it reads the files.
struct LargeFolder {
    LargeFolder(int contactCount, int callCount)
    {
        Preferences prefs(prefsPath());
        auto store = make(prefs);
        store->setContacts(contactList(contactCount));
        store->setCalls(callList(callCount, contactCount));
        store->flush();
    }

    QString prefsPath() const { return folder.filePath(QStringLiteral("prefs.json")); }

    std::unique_ptr<PhoneStore> make(Preferences& prefs) const
    {
        PhoneStore::Environment environment;
        environment.directory = folder.filePath(QStringLiteral("data"));
        environment.preferences = &prefs;
        environment.now = [] { return TimePoint(750000000); };
        QString contacts = folder.filePath(QStringLiteral("contacts"));
        environment.appleContacts = [contacts](const QString&) { return std::make_shared<VCardContacts>(contacts); };
        return std::make_unique<PhoneStore>(std::move(environment));
    }

    QTemporaryDir folder;
};

// A store on a large folder, loaded.
struct LargeStore {
    LargeStore(int contactCount, int callCount)
        : data(contactCount, callCount)
        , prefs(data.prefsPath())
        , store(data.make(prefs))
    {
    }

    LargeFolder data;
    Preferences prefs;
    std::unique_ptr<PhoneStore> store;
};

// The CPU time the calling thread has used: what a change costs the main thread itself, apart
// from the time the machine gives to others meanwhile.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Times each change alone on the main thread and lets the writer finish outside the time, as
// between real changes; reports the worst change beside the mean (on the clock, and in the
// main thread's own CPU time, which a busy machine does not stretch), and the target.
template <typename Change>
void timeEachChange(benchmark::State& state, PhoneStore& store, Change change)
{
    double worst = 0;
    double worstCPU = 0;
    int round = 0;
    for (auto _ : state) {
        const double cpuStarted = threadSeconds();
        auto started = std::chrono::steady_clock::now();
        change(++round);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        worstCPU = std::max(worstCPU, threadSeconds() - cpuStarted);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        store.flush();
    }
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["worst_cpu_ms"] = worstCPU * 1000.0;
    state.counters["target_ms"] = 16;
}

// Allocated blocks of the main arena plus the large ones malloc maps by themselves (the
// lists of a large store are such blocks).
std::size_t heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    status >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Start-up: every file and preference read, every list model and index built.
void Load10000ContactsAnd100000Calls(benchmark::State& state)
{
    LargeFolder data(10000, 100000);
    double heap = 0;
    double resident = 0;
    for (auto _ : state) {
        Preferences prefs(data.prefsPath());
        malloc_trim(0);
        std::size_t heapBefore = heapInUse();
        double residentBefore = residentMegabytes();
        auto started = std::chrono::steady_clock::now();
        auto store = data.make(prefs);
        auto ended = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
        heap = double(heapInUse() - heapBefore) / (1024.0 * 1024.0);
        resident = residentMegabytes() - residentBefore;
        benchmark::DoNotOptimize(store->calls().size());
    }
    state.counters["heap_MB"] = heap;
    state.counters["rss_growth_MB"] = resident;
    state.counters["target_ms"] = 300;
    state.counters["target_MB"] = 40;
}
BENCHMARK(Load10000ContactsAnd100000Calls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The history file alone read into rows.
void ReadHistoryFileOf100000Rows(benchmark::State& state)
{
    QByteArray bytes = JsonWriter::array(callList(100000, 10000));
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonRecordReader::readArray<CallRecord>(bytes));
    state.counters["MB"] = double(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(ReadHistoryFileOf100000Rows)->Unit(benchmark::kMillisecond);

// The row of a finished call: what the main thread spends (the file is written on the
// writer thread).
void InsertCallInto100000RowHistory(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    CallRecord row;
    row.number = numberFor(1);
    row.direction = CallDirection::outgoing;
    row.startedAt = TimePoint(750000100);
    row.duration = 42;
    timeEachChange(state, *large.store, [&](int) {
        row.id = QUuid::createUuid();
        large.store->insertCall(row);
    });
    state.counters["rows"] = double(large.store->calls().size());
}
BENCHMARK(InsertCallInto100000RowHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The same when calls end faster than the writer writes: every change finds the last list
// still being written, and a write waiting for it. The worst insert shows whether a change
// ever pays for a copy of the list the writer works on.
void InsertCallsBackToBack(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    CallRecord row;
    row.number = numberFor(2);
    row.direction = CallDirection::missed;
    row.startedAt = TimePoint(750000100);
    double worst = 0;
    for (auto _ : state) {
        row.id = QUuid::createUuid();
        auto started = std::chrono::steady_clock::now();
        large.store->insertCall(row);
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["target_ms"] = 16;
}
// A fixed number, so that the history stays at about 100,000 rows.
BENCHMARK(InsertCallsBackToBack)->Unit(benchmark::kMillisecond)->Iterations(3000);

// One row of the history edited: a memo and a wanted callback, or the callbacks of its
// number marked done, in turn.
void EditHistoryRowOf100000(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    QUuid id = large.store->calls().at(50000).id;
    timeEachChange(state, *large.store, [&](int round) {
        if (round % 2)
            large.store->updateCall(id, QStringLiteral("Notiz %1").arg(round), true);
        else
            large.store->setCallbackDone(large.store->calls().at(50000), true);
    });
}
BENCHMARK(EditHistoryRowOf100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// A contact saved in the editor, among 10,000, with a history of 100,000 rows whose names
// follow it.
void EditContactAmong10000(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    Contact edited = large.store->contacts().at(5000);
    timeEachChange(state, *large.store, [&](int round) {
        edited.notes = QStringLiteral("Notiz %1").arg(round);
        large.store->upsert(edited);
    });
}
BENCHMARK(EditContactAmong10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// A switch of the settings set, with the store at its full size: the preference is in
// memory (and its journal) at once, the file follows on the preferences' writer.
void SetPreferenceWith10000ContactsAnd100000Calls(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    timeEachChange(state, *large.store, [&](int round) {
        large.store->setSeparateCallWindow(round % 2 == 0);
        large.prefs.setInteger(QStringLiteral("benchRound"), round);
    });
    large.prefs.flush();
}
BENCHMARK(SetPreferenceWith10000ContactsAnd100000Calls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// A new contact among 10,000: the number index and the merged list are made anew.
void AddContactAmong10000(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    timeEachChange(state, *large.store, [&](int round) {
        Contact added;
        added.firstName = QStringLiteral("Neu %1").arg(round);
        added.phone = QStringLiteral("0171 %1").arg(round);
        large.store->upsert(added);
    });
}
BENCHMARK(AddContactAmong10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// A contact deleted from among 10,000, handed over as the list's own row.
void DeleteContactAmong10000(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    timeEachChange(state, *large.store, [&](int) {
        large.store->deleteContact(large.store->contacts().at(large.store->contacts().size() / 2));
    });
}
BENCHMARK(DeleteContactAmong10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The contacts page's search as the user types: the filtered, name-sorted list worked out
// for the view.
void FilterContactsAmong10000(benchmark::State& state)
{
    LargeStore large(10000, 100000);
    ContactFilterModel* filtered = large.store->contactBook()->filtered();
    benchmark::DoNotOptimize(filtered->rowCount());  // sorted once, as when the page opens
    const QString searches[] = {QStringLiteral("M"), QStringLiteral("Mül"), QStringLiteral("Vorname12"), QStringLiteral("030 1"),
                                QStringLiteral("0301000"), QString()};
    int shown = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        filtered->setSearch(searches[i++ % std::size(searches)]);
        shown = filtered->rowCount();
        benchmark::DoNotOptimize(filtered->data(filtered->index(0), filtered->role("displayName")));
    }
    state.counters["shown"] = shown;
    state.counters["target_ms"] = 5;
}
BENCHMARK(FilterContactsAmong10000)->Unit(benchmark::kMillisecond);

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
// about 50,000 rows is written, here waited for.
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
        large.store->flush();
    }
    state.counters["rows"] = double(large.store->calls().size());
}
BENCHMARK(WriteHistoryOf50000Rows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rz

int main(int argc, char** argv)
{
    // The store's list models and clocks expect an application object, as in the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
