// Reading the router's documents: a full call list and a large phone book (targets: at most
// 10 ms and 100 ms on one core), and what refused documents cost: a "billion laughs", a
// 30 MB document and a tree at the element limit (time and heap).
#include "router/FritzBoxParsing.h"
#include "router/XMLTreeBuilder.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace rz {
namespace {

// As the router writes it: one element per line, every field present.
QByteArray callListDocument(int calls)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n<timestamp>1741180020</timestamp>\n";
    // IDs count down from 5000, so the first call in the document has the highest one.
    for (int i = 0; i < calls; ++i) {
        // Types run 1, 2, 3, 1 and so on. For type 3 the outside number stands in Called and the
        // own SIP number in Caller; for the other two it is the other way round.
        const int type = (i % 3) + 1;
        // The offsets of 10 keep day (10 to 27), hour (10 to 21), minute and second (10 to 59) at
        // two digits without padding, and the date a valid one. Call 20, for example, is dated
        // 12.03.25 18:30.
        document += "<Call>\n<Id>" + QByteArray::number(5000 - i) + "</Id>\n<Type>" + QByteArray::number(type)
                    + "</Type>\n<Called>" + (type == 3 ? "0221 " + QByteArray::number(5550000 + i) : "SIP: 23125400")
                    + "</Called>\n<Caller>" + (type == 3 ? "SIP: 23125400" : "030 " + QByteArray::number(5550000 + i))
                    + "</Caller>\n<CallerNumber>030 23125400</CallerNumber>\n<CalledNumber>030 23125400</CalledNumber>\n"
                      "<Name>Beispiel Person "
                    + QByteArray::number(i) + "</Name>\n<Numbertype>sip</Numbertype>\n<Device>FRITZ!Fon C6</Device>\n"
                    + "<Port>10</Port>\n<Date>" + QByteArray::number(10 + i % 18) + ".03.25 "
                    + QByteArray::number(10 + i % 12) + ":" + QByteArray::number(10 + i % 50)
                    + "</Date>\n<Duration>0:" + QByteArray::number(10 + i % 50) + "</Duration>\n<Count></Count>\n<Path />\n"
                    + "</Call>\n";
    }
    return document + "</root>\n";
}

// Two numbers per contact, with the fields the router writes around them.
QByteArray phonebookDocument(int numbers)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<phonebooks>\n<phonebook owner=\"1\" "
                          "name=\"Telefonbuch\">\n<timestamp>1741180020</timestamp>\n";
    // Each pass writes one contact with a home and a mobile number, so 5000 numbers make 2500
    // contacts. An odd count would lose its last number.
    for (int c = 0; c < numbers / 2; ++c) {
        document += "<contact>\n<category>0</category>\n<person>\n<realName>Vorname" + QByteArray::number(c)
                    + " Nachname</realName>\n</person>\n<telephony nid=\"2\">\n<number type=\"home\" prio=\"1\" "
                      "id=\"0\">030 "
                    + QByteArray::number(1000000 + c) + "</number>\n<number type=\"mobile\" prio=\"0\" id=\"1\">0171 "
                    + QByteArray::number(2000000 + c)
                    + "</number>\n</telephony>\n<services nid=\"1\">\n<email classifier=\"private\" id=\"0\">p"
                    + QByteArray::number(c)
                    + "@beispiel.de</email>\n</services>\n<setup />\n<features doorphone=\"0\" />\n"
                      "<mod_time>1741000000</mod_time>\n<uniqueid>"
                    + QByteArray::number(c) + "</uniqueid>\n</contact>\n";
    }
    return document + "</phonebook>\n</phonebooks>\n";
}

void BM_CallList300(benchmark::State& state)
{
    // Built outside the loop, so that only the parsing is timed.
    const QByteArray document = callListDocument(300);
    for (auto _ : state) {
        const QList<BoxCall> calls = FritzBoxParsing::callList(document);
        // A parse that stops early would look fast; the count turns it into an error instead of a
        // good figure.
        if (calls.size() != 300)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(calls.data());
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_CallList300)->Unit(benchmark::kMillisecond);

void BM_Phonebook5000Numbers(benchmark::State& state)
{
    const QByteArray document = phonebookDocument(5000);
    for (auto _ : state) {
        const QList<Contact> contacts = FritzBoxParsing::phonebook(document, QStringLiteral("0"));
        // The parser is expected to return one entry per number, not per person: 5000 from the
        // 2500 contact elements.
        if (contacts.size() != 5000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(contacts.data());
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_Phonebook5000Numbers)->Unit(benchmark::kMillisecond);

void BM_RefusedBillionLaughs(benchmark::State& state)
{
    QByteArray document = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    // Each level names the one below ten times, so lol9 stands for 10^9 copies of "lol", 3 GB of
    // text from a document of under a kilobyte.
    for (int level = 1; level <= 9; ++level) {
        document += " <!ENTITY lol" + QByteArray::number(level) + " \"";
        // Level 1 has no numbered predecessor and refers to plain &lol;.
        for (int i = 0; i < 10; ++i)
            document += "&lol" + (level > 1 ? QByteArray::number(level - 1) : QByteArray()) + ";";
        document += "\">\n";
    }
    // The entity sits inside an otherwise ordinary call, so a parser that expanded it, or skipped
    // over it, could return that call and fail the check below.
    document += "]>\n<root><Call><Type>1</Type><Caller>&lol9;</Caller></Call></root>";
    for (auto _ : state) {
        // An empty list is how callList shows the refusal here; a single call in it counts as a
        // failure.
        if (!FritzBoxParsing::callList(document).isEmpty())
            state.SkipWithError("read");
    }
}
BENCHMARK(BM_RefusedBillionLaughs)->Unit(benchmark::kMicrosecond);

void BM_Refused30MB(benchmark::State& state)
{
    QByteArray document = callListDocument(1);
    // Taking off the closing tag lets more calls be added inside the same root. It is put back
    // after the loop, so the document stays well-formed and its size is what stands out.
    document.chop(8);  // "</root>\n"
    // Stops at the first element that reaches 30 MiB (31,457,280 bytes), so the document exceeds
    // that by less than one 56-byte call and the closing tag.
    while (document.size() < 30 * 1024 * 1024)
        document += "<Call><Type>1</Type><Caller>030 5550101</Caller></Call>\n";
    document += "</root>\n";
    for (auto _ : state) {
        if (!FritzBoxParsing::callList(document).isEmpty())
            state.SkipWithError("read");
    }
}
BENCHMARK(BM_Refused30MB)->Unit(benchmark::kMicrosecond);

// The largest tree a document may make: the cost the element limit still allows.
void BM_TreeAtTheElementLimit(benchmark::State& state)
{
    const XMLTreeBuilder::Limits limits;
    QByteArray document = "<root>";
    // Counting starts at 1 because the root is an element too: maxElements - 1 children bring the
    // total exactly to the limit.
    for (qsizetype i = 1; i < limits.maxElements; ++i)
        document += "<a/>";
    document += "</root>";
    double heapMB = 0;
    for (auto _ : state) {
        // Bytes in use according to malloc. The second reading has to come while `tree` is still
        // alive, so that the difference is what the finished tree holds and not what parsing used
        // for a while.
        const size_t before = mallinfo2().uordblks;
        auto tree = XMLTreeBuilder::read(document);
        heapMB = double(mallinfo2().uordblks - before) / (1024 * 1024);
        // At the limit the document still has to be accepted; a refusal would make both time and
        // heap figures meaningless.
        if (!tree)
            state.SkipWithError("refused");
    }
    // The figure of the last iteration, not an average.
    state.counters["heapMB"] = heapMB;
    state.counters["documentMB"] = double(document.size()) / (1024 * 1024);
}
BENCHMARK(BM_TreeAtTheElementLimit)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rz

BENCHMARK_MAIN();
