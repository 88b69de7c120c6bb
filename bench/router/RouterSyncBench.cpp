// One full router sync against the TR-064 test server on loopback, digest login included:
// 300 calls, 2,000 contacts in two phone books and 50 messages on two answering machines.
// Target: at most 1 s per cycle.
#include "platform/desktop/Preferences.h"
#include "platform/engine/VirtualTime.h"
#include "router/FritzBoxSync.h"
#include "router/TR064TestServer.h"
#include "store/PhoneStore.h"
#include "support/qt/XdgSandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace rz {
namespace {

using test::TR064TestServer;
using Reply = TR064TestServer::Reply;

// The service types the SOAP replies name: this one for phone books and the call list, the next
// for the answering machines.
const QString onTel = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_OnTel:1");
const QString tamService = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_TAM:1");

QByteArray phonebook(int book, int contacts)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<phonebooks>\n<phonebook name=\"Buch\">\n";
    for (int c = 0; c < contacts; ++c) {
        // Ten thousand numbers per book keep names, phone numbers and unique IDs apart: book 0 has
        // 0 to 999, book 1 has 10000 to 10999. Without that, the count of 2000 contacts checked
        // below could suffer from duplicates.
        const QByteArray n = QByteArray::number(book * 10000 + c);
        document += "<contact>\n<category>0</category>\n<person>\n<realName>Kontakt " + n
                    + "</realName>\n</person>\n<telephony nid=\"1\">\n<number type=\"home\" prio=\"1\" id=\"0\">030 5"
                    + n + "</number>\n</telephony>\n<services />\n<setup />\n<features doorphone=\"0\" />\n"
                    + "<mod_time>1741180020</mod_time>\n<uniqueid>" + n + "</uniqueid>\n</contact>\n";
    }
    return document + "</phonebook>\n</phonebooks>\n";
}

QByteArray callList(int calls)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n<timestamp>1741180020</timestamp>\n";
    for (int i = 0; i < calls; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Types cycle through 1, 2 and 3. The date parts start at 10, so they have two digits
        // without padding and stay in range.
        document += "<Call>\n<Id>" + n + "</Id>\n<Type>" + QByteArray::number(i % 3 + 1) + "</Type>\n<Called>SIP: 23125400</Called>\n"
                    + "<Caller>030 55" + n + "</Caller>\n<CallerNumber>030 23125400</CallerNumber>\n"
                    + "<CalledNumber>030 23125400</CalledNumber>\n<Name>Anrufer " + n + "</Name>\n<Device>FRITZ!Fon C6</Device>\n"
                    + "<Port>10</Port>\n<Date>" + QByteArray::number(10 + i % 18) + ".03.25 " + QByteArray::number(10 + i % 12)
                    + ":" + QByteArray::number(10 + i % 50) + "</Date>\n<Duration>0:" + QByteArray::number(10 + i % 50)
                    + "</Duration>\n<Count></Count>\n<Path />\n</Call>\n";
    }
    return document + "</root>\n";
}

// `first` lets the second machine's list go on where the first one ends (0 to 24, then 25 to 49),
// so no index or recording path occurs twice.
QByteArray messageList(int first, int count)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>\n";
    for (int i = first; i < first + count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Every fourth index is marked new: 7 messages in the first list (0, 4 ... 24) and 6 in
        // the second (28 ... 48).
        document += "<Message>\n<Index>" + n + "</Index>\n<Tam>0</Tam>\n<Called>23125400</Called>\n<Date>"
                    + QByteArray::number(10 + i % 18) + ".03.25 10:" + QByteArray::number(10 + i % 50)
                    + "</Date>\n<Duration>0:01</Duration>\n<Inbook>0</Inbook>\n<Name>Anrufer " + n
                    + "</Name>\n<New>" + (i % 4 == 0 ? "1" : "0") + "</New>\n<Number>030 55" + n
                    + "</Number>\n<Path>/download.lua?path=/data/tam/rec/rec.0." + n + "</Path>\n</Message>\n";
    }
    return document + "</Root>\n";
}

// Sets up the test router, then a store and a sync that talk to it, runs one cycle outside the
// timing and checks what it brought, and then times further refreshes of the same sync object.
void fullSync(benchmark::State& state)
{
    // Declared first and so destroyed last, after the store and the sync that were given its data
    // folder.
    test::XdgSandbox xdg;
    TR064TestServer router;
    // User and password have to match fritzUser and loadPassword below, or the login fails.
    router.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"));
    // Built once in advance, so that serving a book does not add the cost of composing it to the
    // cycle. The handler refers to this array, which therefore has to live as long as the router
    // is asked.
    const QByteArray books[] = {phonebook(0, 1000), phonebook(1, 1000)};
    // First of three linked replies: this one names the books 0 and 1, GetPhonebook turns an ID
    // into a URL carrying it as pbid, and the GET handler picks the document by that pbid.
    router.onAction(QStringLiteral("/upnp/control/x_contact"), QStringLiteral("GetPhonebookList"),
                    Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {{QStringLiteral("NewPhonebookList"), QStringLiteral("0,1")}}));
    router.onAction(QStringLiteral("/upnp/control/x_contact"), QStringLiteral("GetPhonebook"), [&](const TR064TestServer::Request& r) {
        return Reply::soap(QStringLiteral("GetPhonebook"), onTel,
                           {{QStringLiteral("NewPhonebookURL"),
                             router.url(QStringLiteral("/phonebook.lua?sid=s&pbid=") + r.argument(QStringLiteral("NewPhonebookID")))}});
    });
    router.onGet(QStringLiteral("/phonebook.lua"), [&](const TR064TestServer::Request& r) {
        // Whatever is not 1, a missing or unreadable pbid included, gets book 0, so the index
        // stays within the array.
        return Reply::document(books[r.query().queryItemValue(QStringLiteral("pbid")).toInt() == 1 ? 1 : 0]);
    });
    // The call list needs two steps only, a URL and its document, and both replies are fixed.
    router.onAction(QStringLiteral("/upnp/control/x_contact"), QStringLiteral("GetCallList"),
                    Reply::soap(QStringLiteral("GetCallList"), onTel,
                                {{QStringLiteral("NewCallListURL"), router.url(QStringLiteral("/calllist.lua?sid=s"))}}));
    router.onGet(QStringLiteral("/calllist.lua"), Reply::document(callList(300)));
    // The list of machines is an XML document carried as the text of one SOAP argument. The two
    // indexes in it are the ones the message list handlers below tell apart.
    router.onAction(QStringLiteral("/upnp/control/x_tam"), QStringLiteral("GetList"),
                    Reply::soap(QStringLiteral("GetList"), tamService,
                                {{QStringLiteral("NewTAMList"),
                                  QStringLiteral("<List><Item><Index>0</Index><Display>1</Display><Enable>1</Enable><Name>Büro</Name></Item>"
                                                 "<Item><Index>1</Index><Display>1</Display><Enable>1</Enable><Name>Privat</Name></Item></List>")}}));
    const QByteArray lists[] = {messageList(0, 25), messageList(25, 25)};
    // Works as for the phone books: the machine's index travels in the URL as tamindex and selects
    // one of the two lists.
    router.onAction(QStringLiteral("/upnp/control/x_tam"), QStringLiteral("GetMessageList"), [&](const TR064TestServer::Request& r) {
        return Reply::soap(QStringLiteral("GetMessageList"), tamService,
                           {{QStringLiteral("NewURL"),
                             router.url(QStringLiteral("/tamcalllist.lua?sid=s&tamindex=") + r.argument(QStringLiteral("NewIndex")))}});
    });
    router.onGet(QStringLiteral("/tamcalllist.lua"), [&](const TR064TestServer::Request& r) {
        return Reply::document(lists[r.query().queryItemValue(QStringLiteral("tamindex")).toInt() == 1 ? 1 : 0]);
    });

    // The store and the sync both hold a pointer to this object, so it has to be declared before
    // them and outlive them.
    Preferences preferences(Preferences::domainPath(Preferences::standardDomain()));
    preferences.setBool(QStringLiteral("fritzEnabled"), true);
    preferences.setString(QStringLiteral("fritzHost"), router.host());
    preferences.setString(QStringLiteral("fritzUser"), QStringLiteral("admin"));
    PhoneStore::Environment storeEnvironment;
    storeEnvironment.directory = xdg.dataFolder();
    storeEnvironment.preferences = &preferences;
    PhoneStore store(std::move(storeEnvironment));

    auto time = VirtualTime::create();
    FritzBoxSync::Environment environment;
    environment.preferences = &preferences;
    environment.dataFolder = xdg.dataFolder();
    // The password comes straight from here and saving does nothing, so the run neither needs nor
    // changes a stored one.
    environment.loadPassword = [] { return QStringLiteral("geheim"); };
    environment.savePassword = [](const QString&) {};
    // Nothing here advances the virtual clock, so a timer on this queue does not start a cycle
    // between the measured ones.
    environment.timerQueue = time->makeQueue("reziziriza.main");
    // Together with fritzHost this leads the client to the test server, whose port is known only
    // at run time.
    environment.clientOptions.soapPort = router.port();
    FritzBoxSync sync(std::move(environment));
    int cycles = 0;
    // Connected before the first attach, so that no finished cycle goes uncounted.
    QObject::connect(&sync, &FritzBoxSync::synced, [&] { ++cycles; });

    auto runCycle = [&](bool first) {
        // Read before the cycle is started: a sync that finished within the call itself would
        // still be noticed.
        const int before = cycles;
        if (first)
            sync.attach(&store, nullptr);
        else
            sync.refresh();
        QElapsedTimer bound;
        bound.start();
        // The replies arrive through Qt's event loop, which runs only while this loop turns it.
        // The 10 s bound ends the wait when `synced` never comes, so a failed cycle cannot hang
        // the benchmark.
        while (cycles == before && bound.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // The first cycle also writes the store's phone-book file; later ones find the books
    // unchanged.
    QElapsedTimer first;
    first.start();
    runCycle(true);
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    // Compares with what the router serves: 300 calls, 2 x 1000 contacts, 2 x 25 messages. This
    // also catches a first cycle that ran into the time limit.
    if (sync.hasLastError() || sync.calls().size() != 300 || store.boxContacts().size() != 2000
        || sync.messages().size() != 50) {
        state.SkipWithError(("the sync did not bring everything: " + sync.lastErrorText()).toStdString().c_str());
        return;
    }
    for (auto _ : state)
        runCycle(false);
    state.counters["firstCycleMs"] = firstMs;
    // The router has counted the requests of the untimed first cycle too, hence the + 1: 20
    // iterations are divided by 21.
    state.counters["requests"] = double(router.requests().size()) / double(state.iterations() + 1);
}
// Real time, because much of a cycle may be spent waiting for the loopback connection, which CPU
// time would leave out. The fixed 20 iterations keep the run length known.
BENCHMARK(fullSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
} // namespace rz

int main(int argc, char** argv)
{
    // Written out in place of BENCHMARK_MAIN because the application object has to exist before
    // fullSync processes events, and for as long as it does.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
