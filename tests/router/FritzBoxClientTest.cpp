// The TR-064 client against a router of our own on 127.0.0.1: the request on the wire, the
// digest login, the reply rules with their German texts, time-outs, size limits, and the
// addresses it refuses to follow.
#include "router/FritzBoxClient.h"
#include "router/TR064TestServer.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::TR064TestServer;
using Reply = TR064TestServer::Reply;
using Service = FritzBoxClient::Service;

// The service type goes into the SOAPACTION header, the body's namespace and the scripted replies,
// and contactPath is where the client posts for Service::onTel. The tests register actions under
// this pair, so both must match what the client derives from the service.
const QString onTel = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_OnTel:1");
const QString contactPath = QStringLiteral("/upnp/control/x_contact");
// Shared because a wrong password, a bare 401, an offer of Basic alone and a refused download all
// end in the same text. Comparing it with an empty optional fails, so each such check also proves
// that an error was reported.
const char* const loginText = "Die FRITZ!Box hat Benutzername oder Kennwort abgelehnt.";

// One outcome of a request: call() fills values, fetch() fills bytes, and either may fill error.
// The optionals tell "no such answer" from an empty one, and if the wait runs out, done stays
// false and all three stay empty.
struct Result {
    bool done = false;
    std::optional<FritzBoxClient::Values> values;
    std::optional<QByteArray> bytes;
    std::optional<std::string> error;
};

// GoogleTest builds a new fixture for each test, so each starts with its own server, its own port
// and an empty request log. That is why tests can compare absolute request counts.
class FritzBoxClientTest : public ::testing::Test {
protected:
    // Returns a fresh copy, so a test can change a port or a time-out without touching the others.
    // The 400 ms for silence lies far below the 3 s for a whole transfer, so a stalled reply ends
    // by the idle time-out and the test stays short.
    FritzBoxClient::Options options() const
    {
        FritzBoxClient::Options o;
        o.soapPort = server.port();
        o.idleTimeout = 400ms;
        o.transferTimeout = 3s;
        return o;
    }

    // The default password is the one the tests hand to requireDigest(), so a plain client() can
    // log in. Tests of a refused login pass another one.
    std::unique_ptr<FritzBoxClient> client(const QString& password = QStringLiteral("geheim"))
    {
        return clientWith(options(), password);
    }

    // The host always comes from the fixture's server. A test that talks to a second server on the
    // same address therefore only has to replace soapPort in the options.
    std::unique_ptr<FritzBoxClient> clientWith(const FritzBoxClient::Options& o,
                                               const QString& password = QStringLiteral("geheim"),
                                               const QString& user = QStringLiteral("admin"))
    {
        return std::make_unique<FritzBoxClient>(server.host(), user, password, o);
    }

    // Turns the callback interface into a return value: it starts the action, then runs the event
    // loop until one of the two callbacks sets done. The reply needs that loop, so nothing arrives
    // while the test merely holds the client.
    static Result call(FritzBoxClient& client, const QString& action, const FritzBoxClient::Arguments& arguments = {})
    {
        Result result;
        client.call(
            Service::onTel, action, arguments,
            [&](const FritzBoxClient::Values& values) {
                result.values = values;
                result.done = true;
            },
            [&](const SIPError& error) {
                result.error = error.message();
                result.done = true;
            });
        // Holds the client to answering later, through the event loop, even when it can refuse at
        // once, as with an invalid host. A caller may thus finish its own set-up after call()
        // returns.
        EXPECT_FALSE(result.done) << "answered from inside call()";
        // With the fixture's options the client gives up after 3 s at the latest, so its own error
        // arrives well before these 10 s run out.
        EXPECT_TRUE(test::processEventsUntil([&] { return result.done; }, 10s));
        return result;
    }

    // The counterpart of call() for downloads, with the same rule that no answer comes from inside
    // the function. The limit is a parameter so that a test can reach it with a few thousand bytes
    // instead of a full-sized document.
    static Result fetch(FritzBoxClient& client, const QString& url, qsizetype limit = FritzBoxClient::documentLimit)
    {
        Result result;
        client.fetch(
            url,
            [&](const QByteArray& bytes) {
                result.bytes = bytes;
                result.done = true;
            },
            [&](const SIPError& error) {
                result.error = error.message();
                result.done = true;
            },
            limit);
        EXPECT_FALSE(result.done) << "answered from inside fetch()";
        EXPECT_TRUE(test::processEventsUntil([&] { return result.done; }, 10s));
        return result;
    }

    // A port where nothing listens.
    static quint16 closedPort()
    {
        // Port 0 lets the system pick a free port. The number is read while the probe still
        // listens, and the probe's destructor closes the port on return.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    TR064TestServer server;
};

TEST_F(FritzBoxClientTest, SendsTheExactRequest)
{
    // The reply has to be named after the same action, because the client takes a response for
    // another action as a refusal and r.values would stay empty.
    server.onAction(contactPath, QStringLiteral("GetPhonebook"),
                    Reply::soap(QStringLiteral("GetPhonebook"), onTel, {{QStringLiteral("NewPhonebookURL"), "u"}}));
    auto c = client();
    // The first value holds the characters that matter in XML plus text that already looks
    // escaped. Escaping must run exactly once over all of it: "&amp;" goes out as "&amp;amp;",
    // while the apostrophe stays as it is.
    const Result r = call(*c, QStringLiteral("GetPhonebook"),
                          {{QStringLiteral("NewPhonebookID"), QStringLiteral("a&b<c>\"d'e&amp;")},
                           {QStringLiteral("NewX"), QStringLiteral("2")}});
    ASSERT_TRUE(r.values);
    ASSERT_EQ(server.requests().size(), 1);
    const TR064TestServer::Request& request = server.requests()[0];

    // Compared byte for byte, so the line breaks, the attribute order and the order of the
    // arguments are all part of the contract.
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n"
        "<s:Body><u:GetPhonebook xmlns:u=\"urn:dslforum-org:service:X_AVM-DE_OnTel:1\">"
        "<NewPhonebookID>a&amp;b&lt;c&gt;&quot;d'e&amp;amp;</NewPhonebookID><NewX>2</NewX>"
        "</u:GetPhonebook></s:Body>\n"
        "</s:Envelope>";
    EXPECT_EQ(request.body, body);
    // The static builder must give the same bytes as the wire, which ties the two together if one
    // of them changes.
    EXPECT_EQ(FritzBoxClient::soapEnvelope(Service::onTel, QStringLiteral("GetPhonebook"),
                                           {{QStringLiteral("NewPhonebookID"), QStringLiteral("a&b<c>\"d'e&amp;")},
                                            {QStringLiteral("NewX"), QStringLiteral("2")}}),
              body);
    EXPECT_TRUE(request.raw.startsWith("POST /upnp/control/x_contact HTTP/1.1\r\n")) << request.raw.toStdString();
    // The line breaks on both sides make this match a whole header line, so a parameter added to
    // the value or a different spelling of the name fails.
    EXPECT_TRUE(request.raw.contains("\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n")) << request.raw.toStdString();
    EXPECT_TRUE(request.raw.contains("\r\nSOAPACTION: urn:dslforum-org:service:X_AVM-DE_OnTel:1#GetPhonebook\r\n"))
        << request.raw.toStdString();
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(body.size()));
    // The value text/xml; charset="utf-8" has 25 characters: 8 for the type, 2 for the semicolon
    // and blank, 8 for charset= and 7 for the quoted name.
    EXPECT_EQ(request.header("Content-Type").size(), 25);
    EXPECT_TRUE(request.raw.endsWith("\r\n\r\n" + body));
    // The way back: the server's parser undoes the escaping and must find the argument exactly as
    // the caller gave it.
    EXPECT_EQ(request.argument(QStringLiteral("NewPhonebookID")), u"a&b<c>\"d'e&amp;");
}

TEST_F(FritzBoxClientTest, AnswersTheDigestChallengeWithAndWithoutQop)
{
    // Each pass gets its own server, so the count of two requests below holds for both and no
    // challenge carries over from the first pass.
    for (bool qop : {true, false}) {
        TR064TestServer router;
        router.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"), qop);
        router.onAction(contactPath, QStringLiteral("GetPhonebookList"),
                        Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {{QStringLiteral("NewPhonebookList"), "0,1"}}));
        FritzBoxClient::Options o = options();
        // options() points at the fixture's server, which asks for no login here. Without this
        // line the call would go there instead.
        o.soapPort = router.port();
        auto c = clientWith(o);
        const Result r = call(*c, QStringLiteral("GetPhonebookList"));
        ASSERT_TRUE(r.values) << r.error.value_or("");
        EXPECT_EQ(r.values->value(QStringLiteral("NewPhonebookList")), u"0,1");

        // The first request goes out bare, since the client has no nonce yet; the second repeats
        // it with the answer to the challenge.
        ASSERT_EQ(router.requests().size(), 2);
        EXPECT_TRUE(router.requests()[0].header("Authorization").isEmpty());
        const QByteArray answer = router.requests()[1].header("Authorization");
        EXPECT_TRUE(router.requests()[1].authorized) << answer.toStdString();
        // Works in both directions: with qop the answer must carry these fields, counting 00000001
        // for the first use of the nonce, and without qop they must be absent.
        EXPECT_EQ(answer.contains("qop=auth, nc=00000001, cnonce=\""), qop) << answer.toStdString();
        for (const TR064TestServer::Request& request : router.requests())
            EXPECT_FALSE(request.raw.contains("geheim"));
    }
}

TEST_F(FritzBoxClientTest, GivesTheLoginTextForARefusedLogin)
{
    // A wrong password: one answer to the challenge, and no second try.
    server.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"));
    auto wrong = client(QStringLiteral("falsch"));
    EXPECT_EQ(call(*wrong, QStringLiteral("GetPhonebookList")).error, loginText);
    EXPECT_EQ(server.requests().size(), 2);

    // Status 401 without any challenge, even with a router error in its body.
    TR064TestServer plain;
    // Error 606 in a body has a text of its own about missing rights. Status 401 has to win over
    // it, so the user is told about the login instead.
    Reply refused = Reply::upnpError(QStringLiteral("606"), QStringLiteral("Action not authorized"));
    refused.status = 401;
    plain.onAction(contactPath, QStringLiteral("GetCallList"), refused);
    FritzBoxClient::Options o = options();
    o.soapPort = plain.port();
    auto c = clientWith(o);
    EXPECT_EQ(call(*c, QStringLiteral("GetCallList")).error, loginText);
    // Without a challenge there is nothing to compute an answer from, so repeating the request
    // would be pointless.
    EXPECT_EQ(plain.requests().size(), 1);
}

TEST_F(FritzBoxClientTest, NeverAnswersBasicSoThePasswordStaysHere)
{
    server.offerOnlyBasic();
    server.onGet(QStringLiteral("/calllist.lua"), Reply::document("<root/>"));
    auto c = client(QStringLiteral("geheim"));
    EXPECT_EQ(call(*c, QStringLiteral("GetCallList")).error, loginText);
    EXPECT_EQ(fetch(*c, server.url(QStringLiteral("/calllist.lua?sid=1"))).error, loginText);
    // One request for the call and one for the download: neither is repeated after the offer of
    // Basic.
    ASSERT_EQ(server.requests().size(), 2);
    for (const TR064TestServer::Request& request : server.requests()) {
        EXPECT_TRUE(request.header("Authorization").isEmpty());
        EXPECT_FALSE(request.raw.contains("geheim"));
        // Basic would send user and password joined by a colon in Base64, which the search for the
        // plain password above cannot find.
        EXPECT_FALSE(request.raw.contains(QByteArray("admin:geheim").toBase64()));
    }

    // Offered both, the client takes Digest.
    TR064TestServer both;
    both.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"));
    both.alsoOfferBasic();
    both.onAction(contactPath, QStringLiteral("GetCallList"),
                  Reply::soap(QStringLiteral("GetCallList"), onTel, {{QStringLiteral("NewCallListURL"), "u"}}));
    FritzBoxClient::Options o = options();
    o.soapPort = both.port();
    auto d = clientWith(o);
    EXPECT_TRUE(call(*d, QStringLiteral("GetCallList")).values);
    // The bare request and its answer. The test then looks at the scheme of that answer, as the
    // server offered two.
    ASSERT_EQ(both.requests().size(), 2);
    EXPECT_TRUE(both.requests()[1].header("Authorization").startsWith("Digest "));
}

TEST_F(FritzBoxClientTest, ReportsRouterErrorsAndUnexpectedReplies)
{
    // Each row has its own action name, so one server can hold all the replies at once and a
    // failure names its row.
    struct Case {
        const char* action;
        Reply reply;
        const char* text;
    };
    Reply emptyOk = Reply::withStatus(200);
    Reply notXml = Reply::withStatus(500, "<html>Fehler");
    // A well-formed envelope that answers another action. Together with status 503 it shows that
    // the status ends up in the text, as 200 does in the NoResponse row.
    Reply foreign = Reply::soap(QStringLiteral("Other"), onTel, {});
    foreign.status = 503;
    Reply redirect = Reply::redirect(QStringLiteral("http://example.invalid/"));
    // The rows fall into three groups. A UPnP error gives its code and description, with a special
    // text for 606 and no trailing blanks when both are empty. A readable envelope without the
    // expected response counts as refused. A body that is no envelope counts as unexpected, and so
    // does a redirect.
    const Case cases[] = {
        {"A606", Reply::upnpError(QStringLiteral("606"), QStringLiteral("Action Not Authorized")),
         "Der FRITZ!Box-Benutzer hat keine Berechtigung dafür (Fehler 606). Bitte das Recht „Sprachnachrichten, "
         "Faxnachrichten, FRITZ!App Fon und Anrufliste“ geben."},
        {"A714", Reply::upnpError(QStringLiteral("714"), QStringLiteral("No such array entry")),
         "FRITZ!Box-Fehler 714 No such array entry"},
        {"Bare", Reply::upnpError(QString(), QString()), "FRITZ!Box-Fehler"},
        {"NoResponse", Reply::soap(QStringLiteral("SomethingElse"), onTel, {}),
         "Die FRITZ!Box hat die Anfrage abgelehnt (HTTP 200)."},
        {"Empty", emptyOk, "Unerwartete Antwort der FRITZ!Box (200)."},
        {"NotXml", notXml, "Unerwartete Antwort der FRITZ!Box (500)."},
        {"Unavailable", foreign, "Die FRITZ!Box hat die Anfrage abgelehnt (HTTP 503)."},
        {"Moved", redirect, "Unerwartete Antwort der FRITZ!Box (302)."},
    };
    for (const Case& c : cases)
        server.onAction(contactPath, QString::fromLatin1(c.action), c.reply);
    auto c = client();
    for (const Case& k : cases)
        EXPECT_EQ(call(*c, QString::fromLatin1(k.action)).error, k.text) << k.action;
}

TEST_F(FritzBoxClientTest, ReadsReplyValuesByLocalName)
{
    // The prefixes and namespaces here are not the service's, so only local names can match. The
    // first value also has line breaks and blanks around it and escaped markup inside: it is
    // trimmed and unescaped once, giving "<List></List>".
    Reply reply = Reply::withStatus(
        200,
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<u:GetListResponse xmlns:u=\"x\"><p:NewTAMList xmlns:p=\"y\">\n  &lt;List&gt;&lt;/List&gt;\n</p:NewTAMList>"
        "<NewNested><Inner>1</Inner></NewNested><NewTwice>1</NewTwice><NewTwice>2</NewTwice></u:GetListResponse>"
        "</s:Body></s:Envelope>");
    server.onAction(contactPath, QStringLiteral("GetList"), reply);
    auto c = client();
    const Result r = call(*c, QStringLiteral("GetList"));
    ASSERT_TRUE(r.values) << r.error.value_or("");
    EXPECT_EQ(r.values->value(QStringLiteral("NewTAMList")), u"<List></List>");
    // An element with children counts as present but has no text of its own: the 1 inside it is
    // not taken over, and Inner does not become a value.
    EXPECT_TRUE(r.values->contains(QStringLiteral("NewNested")));
    EXPECT_EQ(r.values->value(QStringLiteral("NewNested")), u"");
    // The later of two elements with one name wins, so four elements give three entries.
    EXPECT_EQ(r.values->value(QStringLiteral("NewTwice")), u"2");
    EXPECT_EQ(r.values->size(), 3);
}

TEST_F(FritzBoxClientTest, GivesUpOnASilentOrSlowRouter)
{
    const QString unreachable = QStringLiteral(
        "FRITZ!Box „%1“ nicht erreichbar. Adresse prüfen und ob „Zugriff für Anwendungen zulassen“ in der FRITZ!Box "
        "eingeschaltet ist.");
    server.onAction(contactPath, QStringLiteral("Stalled"), Reply::stalled());
    // The headers arrive and the body does not, so the time-out for silence must go on running
    // after the reply has begun.
    Reply half = Reply::soap(QStringLiteral("Half"), onTel, {});
    half.delivery = Reply::Delivery::stallAfterHeaders;
    server.onAction(contactPath, QStringLiteral("Half"), half);
    // Every byte of the body in time, but the whole takes far longer than a transfer may.
    Reply slow = Reply::document(QByteArray(200, 'x'));
    slow.delivery = Reply::Delivery::trickle;
    slow.trickleInterval = 20ms;
    server.onGet(QStringLiteral("/slow"), slow);
    // 40 bytes at 20 ms each take about 800 ms: longer than the 300 ms of silence allowed to the
    // patient client, far shorter than its 10 s for the transfer.
    Reply steady = Reply::document(QByteArray(40, 'x'));
    steady.delivery = Reply::Delivery::trickle;
    steady.trickleInterval = 20ms;
    server.onGet(QStringLiteral("/steady"), steady);
    // The connection is closed without an answer, which must read the same to the user as silence.
    Reply dropped;
    dropped.delivery = Reply::Delivery::close;
    server.onAction(contactPath, QStringLiteral("Dropped"), dropped);

    auto c = client();
    const std::string expected = unreachable.arg(server.host()).toStdString();
    EXPECT_EQ(call(*c, QStringLiteral("Stalled")).error, expected);
    EXPECT_EQ(call(*c, QStringLiteral("Half")).error, expected);
    EXPECT_EQ(call(*c, QStringLiteral("Dropped")).error, expected);
    FritzBoxClient::Options o = options();
    // With 10 s allowed for silence and 1 s for the whole, only the transfer time-out can end the
    // slow download, which needs about 4 s for its 200 bytes.
    o.idleTimeout = 10s;
    o.transferTimeout = 1s;
    auto impatient = clientWith(o);
    EXPECT_EQ(fetch(*impatient, server.url(QStringLiteral("/slow"))).error, expected);
    // Data that keeps coming keeps the transfer alive past the time-out for silence.
    o.idleTimeout = 300ms;
    o.transferTimeout = 10s;
    auto patient = clientWith(o);
    EXPECT_EQ(fetch(*patient, server.url(QStringLiteral("/steady"))).bytes, QByteArray(40, 'x'));

    // Nobody listening at all.
    o = options();
    o.soapPort = closedPort();
    auto nobody = clientWith(o);
    EXPECT_EQ(call(*nobody, QStringLiteral("Any")).error, expected);
}

TEST_F(FritzBoxClientTest, RefusesRepliesOverTheirLimit)
{
    // The value alone is as long as the limit, so the envelope around it takes the reply just
    // over.
    server.onAction(contactPath, QStringLiteral("Huge"),
                    Reply::soap(QStringLiteral("Huge"), onTel,
                                {{QStringLiteral("NewX"), QString(FritzBoxClient::soapReplyLimit, u'x')}}));
    server.onGet(QStringLiteral("/doc"), Reply::document(QByteArray(5000, 'x')));
    auto c = client();
    EXPECT_EQ(call(*c, QStringLiteral("Huge")).error, "Die FRITZ!Box hat mehr Daten geschickt als erwartet (über 1 MB).");
    // Only the beginning is compared, since the rest of the text names the limit. A missing error
    // becomes an empty string, in which find() gives npos rather than 0.
    EXPECT_EQ(fetch(*c, server.url(QStringLiteral("/doc")), 4000).error.value_or("").find("Die FRITZ!Box hat mehr Daten"),
              0u);
    // The limit is inclusive: 5000 bytes pass a limit of 5000, while the same document fails at
    // 4000.
    EXPECT_EQ(fetch(*c, server.url(QStringLiteral("/doc")), 5000).bytes, QByteArray(5000, 'x'));
}

// Chunked replies have no length to refuse them by: the client reads the connection itself,
// a little at a time, and gives up at the limit while the data arrive. A router that sends
// without end gets no further than the limit and the system's socket buffers, even while
// the program is too busy to read.
TEST_F(FritzBoxClientTest, ReadsChunkedRepliesAndGivesUpOnEndlessOnesAtTheirLimit)
{
    Reply soap = Reply::soap(QStringLiteral("GetPhonebook"), onTel, {{QStringLiteral("NewPhonebookURL"), "u"}});
    soap.delivery = Reply::Delivery::chunked;
    server.onAction(contactPath, QStringLiteral("GetPhonebook"), soap);
    // Just 1000 bytes short of the limit, so the largest ordinary downloads must still pass, with
    // chunks and with a length.
    QByteArray large(FritzBoxClient::documentLimit - 1000, 'x');
    // Puts differing letters into the run of x, such as 'a' at 0 and 'j' at 997 (997 % 26 is 9).
    // Chunks that were swapped would leave the size right but move these marks.
    for (qsizetype at = 0; at < large.size(); at += 997)
        large[at] = char('a' + at % 26);
    Reply big = Reply::document(large);
    big.delivery = Reply::Delivery::chunked;
    server.onGet(QStringLiteral("/phonebook.lua"), big);
    server.onGet(QStringLiteral("/whole.lua"), Reply::document(large));
    Reply endless = Reply::withStatus(200);
    endless.delivery = Reply::Delivery::endlessChunked;
    server.onAction(contactPath, QStringLiteral("Endless"), endless);
    server.onGet(QStringLiteral("/endless.lua"), endless);

    FritzBoxClient::Options o = options();
    o.transferTimeout = 20s;
    // The limits end these transfers, not a pause: a busy machine may hold the server back
    // for longer than the fixture's short idle time between two chunks.
    o.idleTimeout = 5s;
    auto c = clientWith(o);
    EXPECT_EQ(call(*c, QStringLiteral("GetPhonebook")).values.value_or(FritzBoxClient::Values()).value(
                  QStringLiteral("NewPhonebookURL")),
              u"u");
    // A plain comparison under EXPECT_TRUE, because EXPECT_EQ would print both documents of nearly
    // 20 MB on a failure.
    EXPECT_TRUE(fetch(*c, server.url(QStringLiteral("/phonebook.lua"))).bytes == large);
    EXPECT_TRUE(fetch(*c, server.url(QStringLiteral("/whole.lua"))).bytes == large);

    EXPECT_EQ(call(*c, QStringLiteral("Endless")).error, "Die FRITZ!Box hat mehr Daten geschickt als erwartet (über 1 MB).");
    // The socket buffers of loopback connections hold some megabytes; a client that read
    // ahead on its own would have taken in hundreds in the time the program sleeps here.
    constexpr qint64 buffers = 48 * 1024 * 1024;
    // The counter runs on over both endless replies. Taking its value here lets the checks below
    // count only what the second one sends.
    const qint64 before = server.endlessBytesSent();
    EXPECT_LT(before, FritzBoxClient::soapReplyLimit + buffers);
    Result busy;
    // Calls the client directly, as the helper would run the event loop to the end and leave no
    // moment for the program to be busy in the middle.
    c->fetch(
        server.url(QStringLiteral("/endless.lua")), [&](const QByteArray&) { busy.done = true; },
        [&](const SIPError& error) {
            busy.error = error.message();
            busy.done = true;
        });
    // Waits until the endless reply is under way. Otherwise the sleep could pass before any data
    // flowed, and the next check would prove nothing.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.endlessBytesSent() > before; }, 5s));
    std::this_thread::sleep_for(1500ms);  // the main thread busy elsewhere, reading nothing
    EXPECT_LT(server.endlessBytesSent() - before, buffers);
    ASSERT_TRUE(test::processEventsUntil([&] { return busy.done; }, 15s));
    EXPECT_EQ(busy.error, "Die FRITZ!Box hat mehr Daten geschickt als erwartet (über 20 MB).");
    // Checked again after the end: while reading, the client may take in up to its limit of 20 MB,
    // and what lies beyond that must fit into the socket buffers.
    EXPECT_LT(server.endlessBytesSent() - before, FritzBoxClient::documentLimit + buffers);
}

TEST_F(FritzBoxClientTest, DownloadsFromTheRouterWithItsLogin)
{
    // Extends the login to downloads, so each GET below has to pass the digest too.
    server.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"), true,
                         TR064TestServer::LoginScope::everything);
    // Builds the document from the request's query, so the 5a in the result proves that the
    // session id reached the server with the URL.
    server.onGet(QStringLiteral("/phonebook.lua"), [](const TR064TestServer::Request& request) {
        return Reply::document("<phonebooks sid=\"" + request.query().queryItemValue(QStringLiteral("sid")).toUtf8()
                               + "\"/>");
    });
    auto c = client();
    EXPECT_EQ(fetch(*c, server.url(QStringLiteral("/phonebook.lua?sid=5a&pbid=0"))).bytes,
              QByteArray("<phonebooks sid=\"5a\"/>"));
    // An address the server does not know gives 404 rather than the login text, so the status of
    // the final answer decides.
    EXPECT_EQ(fetch(*c, server.url(QStringLiteral("/missing"))).error,
              "Download von der FRITZ!Box fehlgeschlagen (HTTP 404).");
    auto wrong = client(QStringLiteral("falsch"));
    EXPECT_EQ(fetch(*wrong, server.url(QStringLiteral("/phonebook.lua?sid=5a"))).error, loginText);
}

// A URL in a router's reply is fetched only from that router, on its own ports, and a
// redirect is not followed: the session id and the login go nowhere else.
TEST_F(FritzBoxClientTest, FetchesOnlyFromTheRoutersOwnHostAndPorts)
{
    TR064TestServer otherPort;
    // A second loopback address: the same machine, but another host as far as the client can tell.
    TR064TestServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(otherHost.port() != 0) << "127.0.0.2 is not available";
    for (TR064TestServer* s : {&otherPort, &otherHost})
        s->onGet(QStringLiteral("/phonebook.lua"), Reply::document("<phonebooks/>"));
    // The router itself hands out a URL with a foreign port. The call still succeeds and returns
    // it unchanged; the refusal comes only when that URL is fetched.
    server.onAction(contactPath, QStringLiteral("GetPhonebook"),
                    Reply::soap(QStringLiteral("GetPhonebook"), onTel,
                                {{QStringLiteral("NewPhonebookURL"), otherPort.url(QStringLiteral("/phonebook.lua?sid=s1"))}}));
    server.onGet(QStringLiteral("/moved"), Reply::redirect(otherPort.url(QStringLiteral("/phonebook.lua?sid=s1"))));

    FritzBoxClient::Options o = options();
    o.webPort = otherHost.port();  // the other host's port is one of ours: only the host differs
    auto c = clientWith(o);
    const Result reply = call(*c, QStringLiteral("GetPhonebook"));
    ASSERT_TRUE(reply.values);
    const char* const invalid = "Ungültige Adresse von der FRITZ!Box.";
    EXPECT_EQ(fetch(*c, reply.values->value(QStringLiteral("NewPhonebookURL"))).error, invalid);
    EXPECT_EQ(fetch(*c, otherHost.url(QStringLiteral("/phonebook.lua?sid=s1"))).error, invalid);
    // Two other schemes, an empty host, no scheme at all and a blank in the host: each is refused
    // with the same text as a foreign host.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "http://", "nonsense", "http://fritz box/x"})
        EXPECT_EQ(fetch(*c, QString::fromLatin1(url)).error, invalid) << url;
    EXPECT_EQ(fetch(*c, server.url(QStringLiteral("/moved"))).error,
              "Download von der FRITZ!Box fehlgeschlagen (HTTP 302).");
    // Counts connections, not requests, so merely opening one to the wrong place would fail the
    // test.
    EXPECT_EQ(otherPort.connections(), 0);
    EXPECT_EQ(otherHost.connections(), 0);

    // The same host named by name instead of address, and the web port, are the router.
    o.webPort = otherPort.port();
    // The port refused above is now the client's web port, and the same URL is fetched. Nothing
    // but this option has changed.
    auto web = clientWith(o);
    EXPECT_TRUE(fetch(*web, otherPort.url(QStringLiteral("/phonebook.lua?sid=s1"))).bytes);
}

// Known by name, the router names itself by its address in the URLs it hands out: the
// download goes to the name the client knows, whatever address the reply gave, so that
// nothing from the reply is looked up or reached.
TEST_F(FritzBoxClientTest, FetchesByItsOwnHostNameWhereTheRouterNamesAnAddress)
{
    // Listens on the same port number as the fixture's server, so the two URLs differ only in the
    // address. A client that followed the address would get "<elsewhere/>".
    TR064TestServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")), server.port());
    server.onGet(QStringLiteral("/calllist.lua"), Reply::document("<root/>"));
    otherHost.onGet(QStringLiteral("/calllist.lua"), Reply::document("<elsewhere/>"));
    FritzBoxClient byName(QStringLiteral("localhost"), QString(), QString(), options());
    EXPECT_EQ(fetch(byName, server.url(QStringLiteral("/calllist.lua?sid=1"))).bytes, QByteArray("<root/>"));
    EXPECT_EQ(fetch(byName, otherHost.url(QStringLiteral("/calllist.lua?sid=2"))).bytes, QByteArray("<root/>"));
    EXPECT_EQ(otherHost.connections(), 0);
    ASSERT_EQ(server.requests().size(), 2);
    // Path and query come from the reply, as sid=2 shows; only the host is replaced.
    EXPECT_EQ(server.requests()[1].target, "/calllist.lua?sid=2");
    // The Host header carries the client's name for the router, not the address from the URL.
    EXPECT_EQ(server.requests()[1].header("Host"), "localhost:" + QByteArray::number(server.port()));
    // A name in the reply other than the client's own is refused, not looked up.
    EXPECT_EQ(fetch(byName, QStringLiteral("http://localhost.localdomain:%1/calllist.lua").arg(server.port())).error,
              "Ungültige Adresse von der FRITZ!Box.");
    // Still the two requests from before, so the refused name caused none at this server.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(FritzBoxClientTest, RefusesAnInvalidHostBeforeAnyConnection)
{
    FritzBoxClient spaced(QStringLiteral("fritz box"), QString(), QString(), options());
    EXPECT_EQ(call(spaced, QStringLiteral("GetCallList")).error, "Ungültige FRITZ!Box-Adresse „fritz box“.");
    // A port inside the host name is refused as well, since the ports come from the options.
    FritzBoxClient ported(QStringLiteral("127.0.0.1:8080"), QString(), QString(), options());
    EXPECT_EQ(call(ported, QStringLiteral("GetCallList")).error, "Ungültige FRITZ!Box-Adresse „127.0.0.1:8080“.");
    EXPECT_EQ(server.connections(), 0);

    // A user name that would end the header is never sent.
    server.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"));
    auto quoted = clientWith(options(), QStringLiteral("geheim"), QStringLiteral("ad\"min"));
    EXPECT_EQ(call(*quoted, QStringLiteral("GetCallList")).error,
              "Der FRITZ!Box-Benutzername darf keine Anführungszeichen und keine Zeilenumbrüche enthalten.");
    // The name is needed only for the answer to a challenge, so the bare first request still goes
    // out. The refusal comes in place of the second.
    EXPECT_EQ(server.requests().size(), 1);
}

// The top-level domain "invalid" is reserved and never names a real host. Such a router gets the
// ordinary text for an unreachable one, not the text for an invalid address.
TEST_F(FritzBoxClientTest, AHostUnderDotInvalidIsUnreachableWithoutALookup)
{
    FritzBoxClient nowhere(QStringLiteral("vorfuehrung.invalid"), QStringLiteral("admin"), QStringLiteral("geheim"), options());
    const std::string unreachable =
        "FRITZ!Box „vorfuehrung.invalid“ nicht erreichbar. Adresse prüfen und ob „Zugriff für Anwendungen zulassen“ in "
        "der FRITZ!Box eingeschaltet ist.";
    EXPECT_EQ(call(nowhere, QStringLiteral("GetCallList")).error, unreachable);
    // absoluteURL() puts the client's own host into the URL, so the download passes the check for
    // foreign hosts and fails as unreachable.
    EXPECT_EQ(fetch(nowhere, nowhere.absoluteURL(QStringLiteral("/calllist.lua"))).error, unreachable);
}

TEST_F(FritzBoxClientTest, NamesItsHostAndBuildsAbsoluteURLs)
{
    // Blanks and tabs around the host are cut off, and if nothing is left the default name takes
    // its place. These clients use the default options, hence port 49000 below.
    EXPECT_EQ(FritzBoxClient(QStringLiteral(" \t "), QString(), QString()).host(), u"fritz.box");
    EXPECT_EQ(FritzBoxClient(QStringLiteral(" 192.168.178.1\t"), QString(), QString()).host(), u"192.168.178.1");
    FritzBoxClient c{QString(), QString(), QString()};
    EXPECT_EQ(c.absoluteURL(QStringLiteral("/download.lua?path=x")), u"http://fritz.box:49000/download.lua?path=x");
    // A relative path without a leading slash gets one, as otherwise it would run into the port
    // number.
    EXPECT_EQ(c.absoluteURL(QStringLiteral("download.lua")), u"http://fritz.box:49000/download.lua");
    // A URL that is already absolute stays as it is, including its scheme and port; the next one
    // shows that no port is added either.
    EXPECT_EQ(c.absoluteURL(QStringLiteral("https://fritz.box:49443/x")), u"https://fritz.box:49443/x");
    EXPECT_EQ(c.absoluteURL(QStringLiteral("http://fritz.box/x")), u"http://fritz.box/x");

}

TEST_F(FritzBoxClientTest, CallsNothingBackAfterTheEnd)
{
    server.onAction(contactPath, QStringLiteral("Stalled"), Reply::stalled());
    auto c = client();
    bool called = false;
    c->call(Service::onTel, QStringLiteral("Stalled"), {}, [&](const auto&) { called = true; },
            [&](const SIPError&) { called = true; });
    // Waits for the connection, so that end() meets a transfer that is really running and not one
    // still to be started.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.connections() == 1; }));
    // A refusal that is already decided is not reported either.
    c->fetch(QStringLiteral("ftp://elsewhere/"), [&](const auto&) { called = true; }, [&](const SIPError&) { called = true; });
    // No event loop runs between the refused fetch and this line, so that refusal is still waiting
    // to be delivered and has to be dropped along with the running call.
    c->end();
    // The condition is never true, so this waits the full 600 ms. That is longer than the idle
    // time-out of 400 ms, so a timer that outlived end() would have fired by then.
    test::processEventsUntil([] { return false; }, 600ms);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace rz
