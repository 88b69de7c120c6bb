/*
 * Builds the router's XML documents and a test WAV, scripts a local server to hand them out, and
 * runs a real sync against it. A source is served in two steps: a SOAP action returns an address,
 * and a GET on that address returns the document. A test sets up the answers, calls start() and
 * then attach(), and waits for a cycle to end. The waiting functions share the counter cycles,
 * which the sync's synced signal raises, and they must run the event loop because servers and
 * client live in the same thread.
 */
#include "router/RouterSyncFixture.h"

#include "support/qt/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrlQuery>

namespace rz::test {

namespace {

using Reply = TR064TestServer::Reply;

// The ampersand has to go first. Replaced last, it would also hit the entities just written and
// turn "&lt;" into "&amp;lt;".
QString escaped(QString text)
{
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

// Only the value is escaped; the name is written as it stands and must be a valid tag name.
QString element(const QString& name, const QString& value)
{
    return u'<' + name + u'>' + escaped(value) + QStringLiteral("</") + name + QStringLiteral(">\n");
}

} // namespace

const QString RouterSyncTest::onTel = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_OnTel:1");
const QString RouterSyncTest::tamService = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_TAM:1");
const QString RouterSyncTest::deviceConfig = QStringLiteral("urn:dslforum-org:service:DeviceConfig:1");
const QString RouterSyncTest::contactPath = QStringLiteral("/upnp/control/x_contact");
const QString RouterSyncTest::tamPath = QStringLiteral("/upnp/control/x_tam");
const QString RouterSyncTest::configPath = QStringLiteral("/upnp/control/deviceconfig");

// The type goes into an attribute unescaped, so it must hold no quotes or markup, while names,
// numbers and ids may hold any text. A person without numbers still gets an empty telephony
// element.
QByteArray RouterDocuments::phonebook(const QList<Person>& people)
{
    QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<phonebooks>\n<phonebook name=\"Telefonbuch\">\n");
    for (const Person& p : people) {
        document += QStringLiteral("<contact>\n<category>0</category>\n<person>\n") + element(QStringLiteral("realName"), p.name)
                    + QStringLiteral("</person>\n<telephony nid=\"1\">\n");
        for (const Number& n : p.numbers)
            document += QStringLiteral("<number type=\"%1\" prio=\"1\">").arg(n.type) + escaped(n.number)
                        + QStringLiteral("</number>\n");
        document += QStringLiteral("</telephony>\n") + element(QStringLiteral("uniqueid"), p.uniqueId)
                    + QStringLiteral("</contact>\n");
    }
    return (document + QStringLiteral("</phonebook>\n</phonebooks>\n")).toUtf8();
}

// The document's timestamp is fixed and does not follow the fixture's clock; the dates of the
// calls come from the test as ready text.
QByteArray RouterDocuments::callList(const QList<Call>& calls)
{
    QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n<timestamp>1710406800</timestamp>\n");
    for (const Call& c : calls) {
        // Types 3 and 11 are the outgoing ones, where the other party is the called side. Type 3
        // with number 030123 writes 030123 into Called and the router's own SIP line into Caller;
        // type 1 writes them the other way round.
        const bool outgoing = c.type == 3 || c.type == 11;
        document += QStringLiteral("<Call>\n") + element(QStringLiteral("Id"), c.id)
                    + element(QStringLiteral("Type"), QString::number(c.type))
                    + element(QStringLiteral("Called"), outgoing ? c.number : QStringLiteral("SIP: 23125400"))
                    + element(QStringLiteral("Caller"), outgoing ? QStringLiteral("SIP: 23125400") : c.number)
                    + element(QStringLiteral("CallerNumber"), QStringLiteral("030 23125400"))
                    + element(QStringLiteral("CalledNumber"), QStringLiteral("030 23125400"))
                    + element(QStringLiteral("Name"), c.name) + element(QStringLiteral("Device"), QStringLiteral("FRITZ!Fon C6"))
                    + element(QStringLiteral("Date"), c.date) + element(QStringLiteral("Duration"), c.duration)
                    + QStringLiteral("</Call>\n");
    }
    return (document + QStringLiteral("</root>\n")).toUtf8();
}

// Every message is marked as belonging to machine 0, whatever list it is served in. What ties a
// list to its machine is its position in the lists given to serveMessages().
QByteArray RouterDocuments::messageList(const QList<Message>& messages)
{
    QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>\n");
    for (const Message& m : messages) {
        document += QStringLiteral("<Message>\n") + element(QStringLiteral("Index"), QString::number(m.index))
                    + element(QStringLiteral("Tam"), QStringLiteral("0")) + element(QStringLiteral("Called"), QStringLiteral("23125400"))
                    + element(QStringLiteral("Date"), m.date) + element(QStringLiteral("Duration"), QStringLiteral("0:01"))
                    + element(QStringLiteral("Inbook"), QStringLiteral("0")) + element(QStringLiteral("Name"), m.name)
                    + element(QStringLiteral("New"), m.isNew ? QStringLiteral("1") : QStringLiteral("0"))
                    + element(QStringLiteral("Number"), m.number) + element(QStringLiteral("Path"), m.path)
                    + QStringLiteral("</Message>\n");
    }
    return (document + QStringLiteral("</Root>\n")).toUtf8();
}

// Returned as text and without an XML declaration, because this list travels as the value of a
// SOAP argument and is not downloaded as a document of its own.
QString RouterDocuments::tamList(const QList<Machine>& machines)
{
    QString list = QStringLiteral("<List><TAMRunning>1</TAMRunning><Stick>0</Stick><Status>0</Status><Capacity>120</Capacity>");
    for (const Machine& m : machines)
        list += QStringLiteral("<Item><Index>%1</Index><Display>1</Display><Enable>1</Enable><Name>").arg(m.index)
                + escaped(m.name) + QStringLiteral("</Name></Item>");
    return list + QStringLiteral("</List>");
}

// Writes mono 16-bit PCM at 8000 samples a second. The default 800 samples last 0.1 seconds and
// take 1600 data bytes, 1644 with the headers. The count must not be negative, since it is
// converted to an unsigned size.
QByteArray RouterDocuments::wav(int samples)
{
    // WAV numbers are stored lowest byte first, whatever the byte order of the machine: 1636,
    // which is 0x664, becomes 64 06 00 00.
    auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    auto le16 = [](quint16 v) { return QByteArray(1, char(v & 0xff)) + QByteArray(1, char(v >> 8)); };
    const quint32 dataBytes = quint32(samples) * 2;
    // The RIFF size leaves out its own eight-byte header. The 36 is 4 for WAVE, 24 for the format
    // chunk with its header and 8 for the data chunk's header.
    QByteArray bytes = "RIFF" + le32(36 + dataBytes) + "WAVE";
    // In order: chunk length, PCM, one channel, sample rate, bytes per second, bytes per sample
    // frame, bits per sample. The rates must agree: 8000 samples of 2 bytes are 16000 bytes a
    // second.
    bytes += "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    bytes += "data" + le32(dataBytes) + QByteArray(int(dataBytes), '\x01');
    return bytes;
}

// The members exist before this body runs, so the preference path is looked up with the XDG
// sandbox already in place. The login set here matches the initial keyring, so a test of a failing
// login has to change one of the two.
RouterSyncTest::RouterSyncTest()
    : web(QHostAddress::LocalHost)
{
    router.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"));
    preferences = std::make_unique<Preferences>(Preferences::domainPath(Preferences::standardDomain()));
    preferences->setBool(QStringLiteral("fritzEnabled"), true);
    preferences->setString(QStringLiteral("fritzHost"), QStringLiteral("127.0.0.1"));
    preferences->setString(QStringLiteral("fritzUser"), QStringLiteral("admin"));
}

// The sync holds a pointer to the store since attach(), so it ends first. Both end while the
// preferences, the servers and the clock they use are still alive.
RouterSyncTest::~RouterSyncTest()
{
    sync.reset();
    store_.reset();
}

FritzBoxSync& RouterSyncTest::start(bool showcase)
{
    // The old sync is gone before the new one is made, so two never work on the same preferences
    // and keyring at once. The store, the keyring and the cycle count carry over, which lets a
    // test act out a restart.
    sync.reset();
    FritzBoxSync::Environment environment;
    environment.preferences = preferences.get();
    environment.showcase = showcase;
    environment.dataFolder = xdg.dataFolder();
    // The keyring and the clock are read through the fixture at the time of the call, so a test
    // can change either after start() and the running sync sees it.
    environment.loadPassword = [this] { return keyring; };
    environment.savePassword = [this](const QString& password) {
        keyring = password;
        ++keyringWrites;
    };
    // The sync's timer runs on virtual time and fires only when the test advances it, while the
    // network timeouts below are real time.
    environment.timerQueue = mainQueue;
    environment.clientOptions.soapPort = router.port();
    environment.clientOptions.webPort = web.port();
    // A silent connection gives up after 3 seconds, within the 8 seconds until() waits, so a test
    // can see that failure arrive. The 10 seconds for a whole transfer are longer than one such
    // wait.
    environment.clientOptions.idleTimeout = std::chrono::seconds(3);
    environment.clientOptions.transferTimeout = std::chrono::seconds(10);
    environment.now = [this] { return clock; };
    sync = std::make_unique<FritzBoxSync>(std::move(environment));
    QObject::connect(sync.get(), &FritzBoxSync::synced, [this] { ++cycles; });
    return *sync;
}

// Made on first use and then kept, also across start(), so a later sync meets the calls and
// messages an earlier one stored.
PhoneStore& RouterSyncTest::store()
{
    if (!store_) {
        PhoneStore::Environment environment;
        environment.directory = xdg.dataFolder();
        environment.preferences = preferences.get();
        environment.now = [this] { return clock; };
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        store_ = std::make_unique<PhoneStore>(std::move(environment));
    }
    return *store_;
}

// Needs start() first, as the sync is used without a check. After another start() the new sync has
// no store until this is called again.
void RouterSyncTest::attach()
{
    sync->attach(&store(), &phone);
}

bool RouterSyncTest::until(const std::function<bool()>& done)
{
    return processEventsUntil(done, std::chrono::seconds(8));
}

// Lasts at least 150 milliseconds of real time and does not advance the virtual clock, so a timer
// of the sync will not come due because of it.
void RouterSyncTest::settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Compares with the count at the moment of the call, so cycles that ended earlier do not satisfy
// it. With cycles at 2 it returns true once 3 is reached, and false if that takes longer than
// until() allows.
bool RouterSyncTest::waitForSync()
{
    const int before = cycles;
    return until([&] { return cycles > before; });
}

bool RouterSyncTest::syncNow()
{
    sync->refresh();
    return waitForSync();
}

// The id the sync asks for travels through the address back to an index: id 1 gives an address
// ending in pbid=1, which serves books.at(1). The ids in the list must therefore be positions in
// books, counted from 0.
void RouterSyncTest::servePhonebooks(const QString& list, const QList<QByteArray>& books)
{
    router.onAction(contactPath, QStringLiteral("GetPhonebookList"),
                    Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {{QStringLiteral("NewPhonebookList"), list}}));
    router.onAction(contactPath, QStringLiteral("GetPhonebook"), [this](const TR064TestServer::Request& request) {
        const QString id = request.argument(QStringLiteral("NewPhonebookID"));
        return Reply::soap(QStringLiteral("GetPhonebook"), onTel,
                           {{QStringLiteral("NewPhonebookName"), QStringLiteral("Buch ") + id},
                            {QStringLiteral("NewPhonebookURL"), router.url(QStringLiteral("/phonebook.lua?sid=pbsid&pbid=") + id)}});
    });
    // The books are captured by value because the handler runs long after this function has
    // returned. An id that is no number or has no book gets a 404, although GetPhonebook has
    // already given out an address for it.
    router.onGet(QStringLiteral("/phonebook.lua"), [books](const TR064TestServer::Request& request) {
        bool ok = false;
        const int id = request.query().queryItemValue(QStringLiteral("pbid")).toInt(&ok);
        if (!ok || id < 0 || id >= books.size())
            return Reply::withStatus(404);
        return Reply::document(books.at(id));
    });
}

void RouterSyncTest::serveCallList(const QByteArray& document)
{
    router.onAction(contactPath, QStringLiteral("GetCallList"),
                    Reply::soap(QStringLiteral("GetCallList"), onTel,
                                {{QStringLiteral("NewCallListURL"), router.url(QStringLiteral("/calllist.lua?sid=clsid"))}}));
    router.onGet(QStringLiteral("/calllist.lua"), Reply::document(document));
}

// A machine's Index selects its list, not its place in machines. Machines with the indexes 0 and 2
// need three lists, the middle one a filler; an index beyond the lists gets a 404 on download.
void RouterSyncTest::serveMessages(const QList<RouterDocuments::Machine>& machines, const QList<QByteArray>& lists,
                                   const QString& sessionId)
{
    router.onAction(tamPath, QStringLiteral("GetList"),
                    Reply::soap(QStringLiteral("GetList"), tamService,
                                {{QStringLiteral("NewTAMList"), RouterDocuments::tamList(machines)}}));
    router.onAction(tamPath, QStringLiteral("GetMessageList"), [this, sessionId](const TR064TestServer::Request& request) {
        const QString index = request.argument(QStringLiteral("NewIndex"));
        return Reply::soap(QStringLiteral("GetMessageList"), tamService,
                           {{QStringLiteral("NewURL"),
                             router.url(QStringLiteral("/tamcalllist.lua?sid=") + sessionId + QStringLiteral("&tamindex=") + index)}});
    });
    router.onGet(QStringLiteral("/tamcalllist.lua"), [lists](const TR064TestServer::Request& request) {
        bool ok = false;
        const int index = request.query().queryItemValue(QStringLiteral("tamindex")).toInt(&ok);
        if (!ok || index < 0 || index >= lists.size())
            return Reply::withStatus(404);
        return Reply::document(lists.at(index));
    });
}

// Empty does not mean absent: there is no phonebook, but the call list is a valid document without
// calls and one answering machine exists with no messages. A test can then override the one source
// it is about.
void RouterSyncTest::serveNothing()
{
    servePhonebooks(QString(), {});
    serveCallList(RouterDocuments::callList({}));
    serveMessages({{0, QStringLiteral("Anrufbeantworter 1")}}, {RouterDocuments::messageList({})});
}

// With a digest login a request may first be turned away with a challenge and then be repeated.
// Counting only the authorized ones makes such a pair one call.
QList<TR064TestServer::Request> RouterSyncTest::calls(const QString& action) const
{
    QList<TR064TestServer::Request> passed;
    for (const TR064TestServer::Request& r : router.requestsFor(action)) {
        if (r.authorized)
            passed.append(r);
    }
    return passed;
}

// The server is a parameter because the router and the web interface each keep their own record of
// requests.
QList<TR064TestServer::Request> RouterSyncTest::gets(const TR064TestServer& server, const QString& path) const
{
    QList<TR064TestServer::Request> found;
    for (const TR064TestServer::Request& r : server.requests()) {
        if (r.method == "GET" && r.path() == path)
            found.append(r);
    }
    return found;
}

} // namespace rz::test
