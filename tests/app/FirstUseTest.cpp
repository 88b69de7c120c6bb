// A newcomer's first use of the program, clicked and typed as a user would, under Xvfb: the
// real program on a session bus of the test's own with gnome-keyring and the accessibility
// bus (which tells where its controls are), a private PulseAudio, and kamailio with digest
// logins on 127.0.0.1 as the router, from empty XDG folders. One newcomer leaves the setup
// wizard and types the IP phone's user, password and registrar into Settings → "Telefon &
// FRITZ!Box", "Verbinden": registered; quit through the menu and started again, it registers
// by itself with the password from the keyring, and a number typed on the dial pad reaches
// the router. Another goes through the wizard with "Andere Telefonanlage": a wrong password
// shows the failure with its hints, the right one registers, and after "Fertig" a restart
// shows no wizard and registers by itself. A third makes a forward button on the
// quick-action page through its editor sheet; sipp calls in through kamailio, and while it
// rings the button in the call window, then Strg+1, send the caller on with 302 to that
// number. A fourth goes through the wizard with "FRITZ!Box" (the tests' build of the
// program, which reaches kamailio and a TR-064 router of the test's own on their free
// ports): registered, the router data tested with the login the wizard proposes, "Probeanruf
// machen" ends on the dial pad, and the router's phone book shows under "Kontakte"; after a
// restart no wizard, the line registers by itself, and the router sync logs in again with
// the password from the keyring.
#include "AccessibleTree.h"
#include "ProgramRun.h"
#include "platform/desktop/Preferences.h"
#include "router/TR064TestServer.h"
#include "store/account/Keychain.h"
#include "support/KamailioConfig.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/XvfbDisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace rz {
namespace first_use_test {

using namespace std::chrono_literals;

const QString mainTitle = QStringLiteral("^ReziziRiza$");
const QString registered = QStringLiteral("Verbunden – bereit zum Telefonieren");
const std::string user = "buero";
const std::string password = "Kw-7#tz.Q2";
const QString dialButton = QStringLiteral("Anrufen (↩)");

class FirstUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::requireTools({"Xvfb", "xdotool", "xwininfo", "dbus-daemon", "gnome-keyring-daemon", "kamailio", "kamcmd",
                            "pulseaudio", "/usr/libexec/at-spi-bus-launcher"});
        ASSERT_FALSE(x.name().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(pulse.running()) << pulse.log();
        startKeyring();
        ASSERT_TRUE(a11y.ready()) << "the accessibility bus did not start";
        kamailio.users = {{user, password}};
        registrar = kamailio.start(run.path());
        ASSERT_TRUE(registrar) << "kamailio did not start";
    }
    void TearDown() override
    {
        if (program) {
            program->terminate();
            EXPECT_TRUE(program->qmlWarnings().isEmpty()) << program->qmlWarnings().join(u'\n').toStdString();
        }
        if (keyring.state() != QProcess::NotRunning) {
            keyring.terminate();
            keyring.waitForFinished(3000);
        }
    }

    // gnome-keyring with an unlocked login keyring on the test's bus; its files in the
    // sandbox's data folder, so they outlive a restart of the program.
    void startKeyring()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("HOME"), home());
        environment.remove(QStringLiteral("DISPLAY"));
        keyring.setProcessEnvironment(environment);
        keyring.setStandardOutputFile(QProcess::nullDevice());
        keyring.setStandardErrorFile(QProcess::nullDevice());
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        ASSERT_TRUE(keyring.waitForStarted(5000));
        keyring.write("keyring-test");
        keyring.closeWriteChannel();
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("rz-first-use"));
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); }, 10s))
            << "gnome-keyring did not join the bus";
        QDBusConnection::disconnectFromBus(QStringLiteral("rz-first-use"));
    }
    QString home() const { return QString::fromStdString(homeFolder.path().string()); }

    // `atTestPorts`: the tests' build of the program, which reaches the router's SIP and TR-064
    // ports where kamailio and the TR-064 server of this test listen.
    void startProgram(bool atTestPorts = false)
    {
        QProcessEnvironment environment =
            test::programEnvironment(x.name(), bus.address(), QString::fromStdString(runtimeFolder.path().string()));
        for (const std::string& variable : pulse.environment()) {
            const QString entry = QString::fromStdString(variable);
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        }
        environment.insert(QStringLiteral("HOME"), home());
        test::AccessibleTree::enable(environment);
        if (atTestPorts) {
            environment.insert(QStringLiteral("RZ_TEST_SIP_PORT"), QString::number(kamailio.port));
            environment.insert(QStringLiteral("RZ_TEST_TR064_PORT"), QString::number(router.port()));
        }
        program = std::make_unique<test::ProgramRun>(environment, QStringList{},
                                                     atTestPorts ? QStringLiteral(RZ_PROGRAM_WITH_TEST_PORTS) : QString());
        window = x.waitForWindow(mainTitle);
        ASSERT_FALSE(window.isEmpty()) << program->output().toStdString();
    }
    // Quits as a user does, through the menu "ReziziRiza" → "Beenden": the program ends by
    // itself, and what it wrote stays readable in output().
    void quitProgram()
    {
        click(QStringLiteral("ReziziRiza"), QStringLiteral("menu bar"));  // Qt names a menu bar's item so
        click(QStringLiteral("Beenden"), QStringLiteral("menu item"));
        ASSERT_TRUE(program->waitForExit(20s)) << "the program did not end after „Beenden“\n" << program->output().toStdString();
        EXPECT_EQ(program->exitCode(), 0) << program->output().toStdString();
        EXPECT_TRUE(program->qmlWarnings().isEmpty()) << program->qmlWarnings().join(u'\n').toStdString();
        endedOutput_ += program->output();
        program.reset();
        ASSERT_TRUE(x.waitUntilGone(mainTitle));
    }
    // Everything the program wrote, in this run and the ended ones.
    QString output() { return endedOutput_ + (program ? program->output() : QString()); }
    // Quits and starts the program again, with the router started afresh too: kamailio keeps
    // its registrations in memory, so only a new registration counts afterwards.
    void restartWithAFreshRouter(bool atTestPorts = false)
    {
        ASSERT_NO_FATAL_FAILURE(quitProgram());
        registrar->stop();
        registrar = test::PeerProcess::start(kamailio.command(run.path()), run / "kamailio.log");
        ASSERT_TRUE(registrar && test::waitUntil([&] { return test::udpPortTaken(kamailio.port); }, 20s));
        ASSERT_EQ(registrations().find("sip:" + user), std::string::npos) << registrations();
        ASSERT_NO_FATAL_FAILURE(startProgram(atTestPorts));
    }
    // After a restart: the line registers without a click, with the password from the keyring,
    // and the setup wizard does not open again.
    void expectRegisteredByItselfWithoutTheWizard()
    {
        EXPECT_TRUE(a11y.shows(registered, QStringLiteral("label"), 20s)) << a11y.describe().toStdString() << output().toStdString();
        EXPECT_TRUE(registeredAtKamailio()) << registrations() << output().toStdString();
        EXPECT_FALSE(a11y.shows(QStringLiteral("Los geht’s"), {}, 0ms)) << a11y.describe().toStdString();
    }
    // The secrets are in neither the preferences nor anything the program wrote.
    void expectNowhereInTheClear(const QStringList& secrets)
    {
        const QString preferences = QString::fromUtf8(test::readFile(Preferences::domainPath(Preferences::standardDomain())));
        const QString written = output();
        for (const QString& secret : secrets) {
            EXPECT_FALSE(preferences.contains(secret)) << "a password in the preferences";
            EXPECT_FALSE(written.contains(secret)) << "a password in the program's output";
        }
    }

    // The one showing control of that name (and role), or a failure that lists what shows.
    test::AccessibleTree::Node control(const QString& name, const QString& role = {})
    {
        const auto node = a11y.waitFor(name, role);
        if (!node)
            ADD_FAILURE() << "no single control „" << name.toStdString() << "“ " << role.toStdString() << " shows; there are:\n"
                          << a11y.describe().toStdString();
        return node.value_or(test::AccessibleTree::Node{});
    }
    void click(const QString& name, const QString& role = {})
    {
        const QRect place = control(name, role).extents;
        ASSERT_FALSE(place.isEmpty()) << name.toStdString();
        // The same spot again (the wizard's "Weiter" on the next page): a user reads the page
        // first, so it is no double click, and the pointer has moved a little meanwhile
        // (xdotool's move to where the pointer already is would wait for a motion that never
        // comes).
        if (place.center() == lastClick_) {
            if (clickTimer_.elapsed() < 800)
                test::processEventsUntil([] { return false; }, std::chrono::milliseconds(800 - clickTimer_.elapsed()));
            x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(place.center().x() + 3),
                                              QString::number(place.center().y() + 2)});
        }
        lastClick_ = place.center();
        clickTimer_.start();
        x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(place.center().x()),
                                          QString::number(place.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // Clicks into the field right of a label, as a user finds it (a password field has no
    // accessible name of its own), scrolling the page down while it lies below the window,
    // replaces what it holds, and leaves it with Tab once it shows what was typed (a password
    // field as many bullets). A machine under load may still be moving the page when the
    // field is first found: then the user looks and types again.
    void typeInto(const QString& label, const std::string& text)
    {
        const QRect area = x.geometry(window);
        const QString typed = QString::fromStdString(text);
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::optional<test::AccessibleTree::Node> field;
            for (int tries = 0; tries < 30; ++tries) {
                // Where it stands still: a page may still be sliding in.
                field = fieldBeside(label);
                test::processEventsUntil([] { return false; }, 300ms);
                const auto again = fieldBeside(label);
                if (!field || !again || again->extents != field->extents)
                    continue;
                if (area.contains(field->extents.center()))
                    break;
                x.run(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(field->extents.center().x()),
                       QString::number(area.center().y()), QStringLiteral("click"), QStringLiteral("5")});
            }
            ASSERT_TRUE(field && area.contains(field->extents.center()))
                << "no field beside „" << label.toStdString() << "“ in view:\n" << a11y.describe().toStdString();
            const QPoint centre = field->extents.center();
            x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                                              QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
            x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
            x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), typed});
            const bool masked = field->role == u"password text" || label == u"Passwort" || label == u"Kennwort";
            const bool shows = test::processEventsUntil(
                [&] {
                    const QString now = a11y.text(*field);
                    return masked ? now.size() == typed.size() : now == typed;
                },
                3s);
            if (shows) {
                x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
                return;
            }
        }
        ADD_FAILURE() << "the field beside „" << label.toStdString() << "“ never showed what was typed";
    }
    std::optional<test::AccessibleTree::Node> fieldBeside(const QString& label)
    {
        const auto nodes = a11y.showing();
        const auto labelNode = std::find_if(nodes.begin(), nodes.end(),
                                            [&](const auto& node) { return node.role == u"label" && node.name == label; });
        if (labelNode == nodes.end())
            return std::nullopt;
        const QRect place = labelNode->extents;
        for (const auto& node : nodes)
            if ((node.role == u"text" || node.role == u"password text") && node.extents.left() > place.right()
                && node.extents.top() <= place.center().y() && node.extents.bottom() >= place.center().y())
                return node;
        // The wizard puts its fields right under their labels.
        for (const auto& node : nodes)
            if ((node.role == u"text" || node.role == u"password text") && node.extents.left() == place.left()
                && node.extents.top() > place.bottom() && node.extents.top() <= place.bottom() + 12)
                return node;
        return std::nullopt;
    }
    // Settings → "Telefon & FRITZ!Box": the router's account typed in and "Verbinden", until
    // the line shows registered.
    void enterAccountInSettings()
    {
        click(QStringLiteral("Einstellungen"), QStringLiteral("list item"));
        click(QStringLiteral("Telefon & FRITZ!Box"), QStringLiteral("list item"));
        typeInto(QStringLiteral("Benutzername"), user);
        typeInto(QStringLiteral("Passwort"), password);
        typeInto(QStringLiteral("Registrar"), "127.0.0.1");
        typeInto(QStringLiteral("Port"), std::to_string(kamailio.port));
        click(QStringLiteral("Verbinden"), QStringLiteral("push button"));
        EXPECT_TRUE(a11y.shows(registered, QStringLiteral("label"), 15s))
            << a11y.describe().toStdString() << program->output().toStdString();
    }
    // sipp as a caller from outside, through kamailio to our line: it waits while the phone
    // rings and passes only when the call is sent on with 302 to a Contact matching `target`,
    // which it then acknowledges. Its exit code tells.
    std::unique_ptr<test::PeerProcess> callFromOutside(const std::string& target)
    {
        const std::string scenario = R"(<?xml version="1.0" encoding="UTF-8"?>
<scenario name="caller sent on">
  <send retrans="500"><![CDATA[

INVITE sip:)" + user + R"(@[remote_ip]:[remote_port] SIP/2.0
Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
From: "Anrufer" <sip:0309876543@[local_ip]>;tag=[pid]caller[call_number]
To: <sip:)" + user + R"(@[remote_ip]:[remote_port]>
Call-ID: [call_id]
CSeq: 1 INVITE
Contact: <sip:0309876543@[local_ip]:[local_port]>
Max-Forwards: 70
Content-Type: application/sdp
Content-Length: [len]

v=0
o=caller 1 1 IN IP4 [media_ip]
s=-
c=IN IP4 [media_ip]
t=0 0
m=audio [media_port] RTP/AVP 8
a=rtpmap:8 PCMA/8000
a=sendrecv

]]></send>
  <recv response="100" optional="true"/>
  <recv response="180" optional="true"/>
  <recv response="183" optional="true"/>
  <recv response="302" timeout="60000">
    <action>
      <ereg regexp=")" + target + R"(" search_in="hdr" header="Contact:" check_it="true" assign_to="contact"/>
    </action>
  </recv>
  <Reference variables="contact"/>
  <send><![CDATA[

ACK sip:)" + user + R"(@[remote_ip]:[remote_port] SIP/2.0
[last_Via:]
[last_From:]
[last_To:]
[last_Call-ID:]
CSeq: 1 ACK
Max-Forwards: 70
Content-Length: 0

]]></send>
</scenario>
)";
        const auto file = run / "caller-sent-on.xml";
        test::writeFile(QString::fromStdString(file.string()), QByteArray::fromStdString(scenario));
        ++callers_;
        return test::PeerProcess::start({"sipp", "127.0.0.1:" + std::to_string(kamailio.port), "-sf", file.string(), "-i", "127.0.0.1", "-ci", "127.0.0.1",
                                         "-p", std::to_string(test::freeUdpPort()), "-mi", "127.0.0.1", "-mp",
                                         std::to_string(test::freeUdpPort()), "-m", "1", "-timeout", "90s", "-nostdin",
                                         "-trace_err", "-error_file", (run / ("caller-" + std::to_string(callers_) + "-errors.log")).string()},
                                        run / ("caller-" + std::to_string(callers_) + ".log"));
    }
    // A credential box's value as a user takes it: its "Kopieren" button, then the clipboard.
    QString copied(const QString& label)
    {
        click(QStringLiteral("Kopieren ") + label, QStringLiteral("push button"));
        if (!a11y.shows(QStringLiteral("Kopiert ✓ ") + label, QStringLiteral("push button")))
            return {};
        return x.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, 3s)
            .value_or(QString());
    }
    // Scrolls the page under the pointer down to its end (where it stops moving), as a user
    // does to reach a control below the window's visible part.
    void scrollToEnd(const QString& name, const QString& role)
    {
        const QPoint centre = x.geometry(window).center();
        QRect before = control(name, role).extents;
        for (int turn = 0; turn < 10; ++turn) {
            x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                                              QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                              QStringLiteral("5"), QStringLiteral("5")});
            test::processEventsUntil([] { return false; }, 300ms);
            const QRect now = control(name, role).extents;
            if (now == before)
                return;
            before = now;
        }
    }
    // The router's TR-064 answers for the router data: one phone book with one person, an
    // empty call list and an answering machine without messages.
    void serveRouterData()
    {
        using Reply = test::TR064TestServer::Reply;
        const QString onTel = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_OnTel:1");
        const QString tam = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_TAM:1");
        const QString contacts = QStringLiteral("/upnp/control/x_contact");
        const QString machines = QStringLiteral("/upnp/control/x_tam");
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        router.onAction(contacts, QStringLiteral("GetPhonebookList"),
                        Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {{QStringLiteral("NewPhonebookList"), QStringLiteral("0")}}));
        router.onAction(contacts, QStringLiteral("GetPhonebook"),
                        Reply::soap(QStringLiteral("GetPhonebook"), onTel,
                                    {{QStringLiteral("NewPhonebookName"), QStringLiteral("Telefonbuch")},
                                     {QStringLiteral("NewPhonebookURL"), router.url(QStringLiteral("/phonebook.lua?sid=pb&pbid=0"))}}));
        router.onGet(QStringLiteral("/phonebook.lua"),
                     Reply::document(head + "<phonebooks>\n<phonebook name=\"Telefonbuch\">\n<contact>\n<category>0</category>\n"
                                            "<person>\n<realName>Rosa Routerfeld</realName>\n</person>\n<telephony nid=\"1\">\n"
                                            "<number type=\"home\" prio=\"1\">030 5556667</number>\n</telephony>\n"
                                            "<uniqueid>1</uniqueid>\n</contact>\n</phonebook>\n</phonebooks>\n"));
        router.onAction(contacts, QStringLiteral("GetCallList"),
                        Reply::soap(QStringLiteral("GetCallList"), onTel,
                                    {{QStringLiteral("NewCallListURL"), router.url(QStringLiteral("/calllist.lua?sid=cl"))}}));
        router.onGet(QStringLiteral("/calllist.lua"), Reply::document(head + "<root>\n<timestamp>1710406800</timestamp>\n</root>\n"));
        router.onAction(machines, QStringLiteral("GetList"),
                        Reply::soap(QStringLiteral("GetList"), tam,
                                    {{QStringLiteral("NewTAMList"),
                                      QStringLiteral("<List><TAMRunning>1</TAMRunning><Stick>0</Stick><Status>0</Status><Capacity>120</Capacity>"
                                                     "<Item><Index>0</Index><Display>1</Display><Enable>1</Enable>"
                                                     "<Name>Anrufbeantworter 1</Name></Item></List>")}}));
        router.onAction(machines, QStringLiteral("GetMessageList"),
                        Reply::soap(QStringLiteral("GetMessageList"), tam,
                                    {{QStringLiteral("NewURL"), router.url(QStringLiteral("/tamcalllist.lua?sid=tam&tamindex=0"))}}));
        router.onGet(QStringLiteral("/tamcalllist.lua"), Reply::document(head + "<Root>\n</Root>\n"));
    }
    // "Kontakte" in the sidebar, and the router's one contact counted in the list's footer.
    void expectTheRoutersPhoneBookUnderContacts()
    {
        click(QStringLiteral("Kontakte"), QStringLiteral("list item"));
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                const auto nodes = a11y.showing();
                return std::any_of(nodes.begin(), nodes.end(),
                                   [](const auto& node) { return node.name.contains(QStringLiteral(" · 1 aus der FRITZ!Box · ")); });
            },
            20s))
            << a11y.describe().toStdString();
    }
    // The password the keyring holds for the item, read with secret-tool as any program of the
    // session may; empty when it holds none.
    QString inTheKeyring(Keychain::Item item)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.remove(QStringLiteral("DISPLAY"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("lookup"), QStringLiteral("server"), Keychain::service(item), QStringLiteral("user"), Keychain::account(item)});
        if (!tool.waitForFinished(10000)) {
            tool.kill();
            tool.waitForFinished(1000);
            return {};
        }
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    // What kamailio's location table holds.
    std::string registrations()
    {
        const auto output = run / "ul-dump.txt";
        auto kamcmd = test::PeerProcess::start({"kamcmd", "-s", test::KamailioConfig::controlSocket(run.path()), "ul.dump"}, output);
        if (!kamcmd || kamcmd->waitForExit(5s) != 0)
            return "kamcmd failed";
        std::string text = QString::fromUtf8(test::readFile(QString::fromStdString(output.string()))).toStdString();
        std::filesystem::remove(output);
        return text;
    }
    // How many INVITEs kamailio has received.
    int invitesAtKamailio()
    {
        const auto output = run / "stats.txt";
        auto kamcmd = test::PeerProcess::start(
            {"kamcmd", "-s", test::KamailioConfig::controlSocket(run.path()), "stats.get_statistics", "all"}, output);
        if (!kamcmd || kamcmd->waitForExit(5s) != 0)
            return -1;
        const QString text = QString::fromUtf8(test::readFile(QString::fromStdString(output.string())));
        std::filesystem::remove(output);
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("rcv_requests_invite = (\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    bool registeredAtKamailio()
    {
        return test::waitUntil([&] { return registrations().find("sip:" + user + "@127.0.0.1") != std::string::npos; }, 10s, 200ms);
    }

    test::XdgSandbox xdg;
    test::TempDir run{"rz-first-use"};
    test::TempDir homeFolder{"rz-first-use-home"};
    test::TempDir runtimeFolder{"rz-runtime"};
    test::XvfbDisplay x;
    test::PrivateBus bus{test::PrivateBus::quietConfig()};
    test::PulseAudioServer pulse{{"module-null-sink sink_name=speaker", "module-null-source source_name=microphone"}};
    QProcess keyring;
    test::AccessibleTree a11y{bus.address()};
    test::KamailioConfig kamailio;
    std::unique_ptr<test::PeerProcess> registrar;
    test::TR064TestServer router;  // serves while the test runs the event loop
    std::unique_ptr<test::ProgramRun> program;
    QString endedOutput_;  // what the runs quit before wrote
    QString window;
    QPoint lastClick_;
    QElapsedTimer clickTimer_;
    int callers_ = 0;
};

TEST_F(FirstUse, TheRoutersAccountTypedIntoTheSettingsRegistersAgainAfterARestartAndCallsGoThere)
{
    startProgram();
    // The first start greets with the setup; this user leaves it and enters the account by hand.
    click(QStringLiteral("Später"), QStringLiteral("push button"));
    click(QStringLiteral("Beenden"), QStringLiteral("push button"));
    ASSERT_TRUE(test::processEventsUntil([&] { return !a11y.shows(QStringLiteral("Später"), {}, 0ms); }, 5s));
    enterAccountInSettings();
    EXPECT_TRUE(registeredAtKamailio()) << registrations();
    // The password went to the keyring, not into the preferences.
    const QString preferences = QString::fromUtf8(test::readFile(Preferences::domainPath(Preferences::standardDomain())));
    EXPECT_TRUE(preferences.contains(QString::fromStdString(user))) << preferences.toStdString();
    expectNowhereInTheClear({QString::fromStdString(password)});

    // Quit and started again: the account, its password from the keyring and the
    // registration come back without a click.
    ASSERT_NO_FATAL_FAILURE(restartWithAFreshRouter());
    expectRegisteredByItselfWithoutTheWizard();
    expectNowhereInTheClear({QString::fromStdString(password)});

    // A number typed on the dial pad goes to the router.
    ASSERT_EQ(invitesAtKamailio(), 0);
    click(QStringLiteral("Wählen"), QStringLiteral("list item"));
    ASSERT_TRUE(a11y.shows(dialButton, QStringLiteral("push button")));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("0301234567")});
    click(dialButton, QStringLiteral("push button"));
    EXPECT_TRUE(test::waitUntil([&] { return invitesAtKamailio() > 0; }, 10s, 200ms)) << invitesAtKamailio();
}

TEST_F(FirstUse, TheWizardLeadsANewcomerWithAnotherTelephoneSystemToARegisteredLine)
{
    const std::string wrong = "falsch-123";
    startProgram();
    // The wizard opens by itself.
    click(QStringLiteral("Los geht’s"), QStringLiteral("push button"));
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));
    click(QStringLiteral("Andere Telefonanlage"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 4 von 7"), QStringLiteral("label")));
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Zugangsdaten eintragen und testen"), QStringLiteral("label")));

    typeInto(QStringLiteral("Server-Adresse (Registrar)"), "127.0.0.1");
    typeInto(QStringLiteral("Benutzername"), user);
    typeInto(QStringLiteral("Kennwort"), wrong);
    typeInto(QStringLiteral("Port"), std::to_string(kamailio.port));
    click(QStringLiteral("Verbindung testen"), QStringLiteral("push button"));
    EXPECT_TRUE(a11y.shows(QStringLiteral("Meldung: Benutzername oder Passwort falsch."), QStringLiteral("label"), 15s))
        << a11y.describe().toStdString();
    EXPECT_TRUE(a11y.shows(QStringLiteral("Das kannst du tun:"), QStringLiteral("label"), 1s));
    EXPECT_TRUE(a11y.shows(QStringLiteral("Überspringen"), QStringLiteral("push button"), 1s));

    typeInto(QStringLiteral("Kennwort"), password);
    click(QStringLiteral("Verbindung testen"), QStringLiteral("push button"));
    EXPECT_TRUE(a11y.shows(QStringLiteral("Super, es klappt! 🎉"), QStringLiteral("label"), 15s)) << a11y.describe().toStdString();
    EXPECT_TRUE(registeredAtKamailio()) << registrations();
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));  // the line is registered: "Weiter"
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 6 von 7"), QStringLiteral("label")));
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 7 von 7"), QStringLiteral("label"))) << a11y.describe().toStdString();
    click(QStringLiteral("Fertig"), QStringLiteral("push button"));
    ASSERT_TRUE(test::processEventsUntil([&] { return !a11y.shows(QStringLiteral("Fertig"), {}, 0ms); }, 5s));

    const QString preferences = QString::fromUtf8(test::readFile(Preferences::domainPath(Preferences::standardDomain())));
    EXPECT_TRUE(preferences.contains(QStringLiteral("\"setupCompleted\":true"))) << preferences.toStdString();
    EXPECT_TRUE(preferences.contains(QStringLiteral("\"setupRouter\":\"otherPBX\""))) << preferences.toStdString();
    const QStringList secrets{QString::fromStdString(password), QString::fromStdString(wrong)};
    expectNowhereInTheClear(secrets);

    // Quit and started again: no wizard, and the line registers by itself.
    ASSERT_NO_FATAL_FAILURE(restartWithAFreshRouter());
    expectRegisteredByItselfWithoutTheWizard();
    expectNowhereInTheClear(secrets);
}

TEST_F(FirstUse, AForwardButtonMadeOnTheQuickActionPageSendsARingingCallerOnByClickAndByStrg1)
{
    // This user has switched the quick actions on and emptied the first section.
    test::writeFile(Preferences::domainPath(Preferences::standardDomain()),
                    R"({"setupCompleted":true,"quickActions":{"enabled":true,"sections":[)"
                    R"({"id":"6A1F2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"Abschnitt 1","actions":[]}]}})");
    startProgram();
    enterAccountInSettings();

    // A forward button made through the editor sheet, as a user does.
    const QString alias = QStringLiteral("Zum Handy");
    click(QStringLiteral("Zurück"), QStringLiteral("push button"));
    click(QStringLiteral("Aktionstasten"), QStringLiteral("list item"));
    click(QStringLiteral("Knopf hinzufügen"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("1. Wie soll der Knopf heißen?"))) << a11y.describe().toStdString();
    typeInto(QStringLiteral("Name"), alias.toStdString());
    click(QStringLiteral("An eine andere Nummer weiterleiten"), QStringLiteral("radio button"));
    typeInto(QStringLiteral("Nummer"), "0171 2345678");
    click(QStringLiteral("Hinzufügen"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Weiterleiten an 0171 2345678"))) << a11y.describe().toStdString();
    const QString preferences = QString::fromUtf8(test::readFile(Preferences::domainPath(Preferences::standardDomain())));
    EXPECT_TRUE(preferences.contains(QStringLiteral("0171 2345678"))) << preferences.toStdString();

    // A caller rings: the button shows in the call window's panel, and a click sends the call
    // on to that number, without blanks, at the router.
    const std::string target = "sip:01712345678@127\\.0\\.0\\.1>";
    auto caller = callFromOutside(target);
    ASSERT_TRUE(caller);
    ASSERT_FALSE(x.waitForWindow(QStringLiteral("^Anruf$"), 20s).isEmpty()) << caller->log() << program->output().toStdString();
    click(alias, QStringLiteral("push button"));
    EXPECT_EQ(caller->waitForExit(15s).value_or(-1), 0) << caller->log() << test::readFile(QString::fromStdString((run / "caller-1-errors.log").string())).toStdString();
    EXPECT_TRUE(x.waitUntilGone(QStringLiteral("^Anruf$")));

    // The next caller, and Strg+1 in the call window: the first button of the panel.
    caller = callFromOutside(target);
    ASSERT_TRUE(caller);
    const QString callWindow = x.waitForWindow(QStringLiteral("^Anruf$"), 20s);
    ASSERT_FALSE(callWindow.isEmpty()) << caller->log() << program->output().toStdString();
    ASSERT_TRUE(a11y.shows(alias, QStringLiteral("push button")));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), callWindow});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+1")});
    EXPECT_EQ(caller->waitForExit(15s).value_or(-1), 0) << caller->log() << test::readFile(QString::fromStdString((run / "caller-2-errors.log").string())).toStdString();
    EXPECT_TRUE(x.waitUntilGone(QStringLiteral("^Anruf$")));
}

TEST_F(FirstUse, TheWizardLeadsAFritzBoxNewcomerToARegisteredLineAndTheRoutersPhoneBook)
{
    test::requireTools({"xclip", "secret-tool"});
    serveRouterData();
    startProgram(true);
    click(QStringLiteral("Los geht’s"), QStringLiteral("push button"));
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));
    click(QStringLiteral("FRITZ!Box"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 4 von 9"), QStringLiteral("label"))) << a11y.describe().toStdString();
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));  // logged in to the router
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 5 von 9"), QStringLiteral("label")));
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));  // the IP phone made there
    ASSERT_TRUE(a11y.shows(QStringLiteral("Zugangsdaten eintragen und testen"), QStringLiteral("label")));

    // The router's address and the IP phone's login as this user made it.
    typeInto(QStringLiteral("Adresse der FRITZ!Box"), "127.0.0.1");
    typeInto(QStringLiteral("Benutzername"), user);
    typeInto(QStringLiteral("Kennwort"), password);
    click(QStringLiteral("Verbindung testen"), QStringLiteral("push button"));
    EXPECT_TRUE(a11y.shows(QStringLiteral("Super, es klappt! 🎉"), QStringLiteral("label"), 15s)) << a11y.describe().toStdString();
    EXPECT_TRUE(registeredAtKamailio()) << registrations();
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 7 von 9"), QStringLiteral("label")));
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 8 von 9"), QStringLiteral("label"))) << a11y.describe().toStdString();

    // The router user is made on the router with the login the box shows, then tested.
    const QString boxUser = copied(QStringLiteral("Benutzername"));
    const QString boxPassword = copied(QStringLiteral("Kennwort"));
    ASSERT_EQ(boxUser, QStringLiteral("tamberdaten"));
    ASSERT_GE(boxPassword.size(), 8) << a11y.describe().toStdString();
    router.requireDigest(boxUser, boxPassword);
    scrollToEnd(QStringLiteral("Verbindung testen"), QStringLiteral("push button"));
    click(QStringLiteral("Verbindung testen"), QStringLiteral("push button"));
    EXPECT_TRUE(a11y.shows(QStringLiteral("Verbindung klappt – 1 Telefonbuch/Telefonbücher gefunden."), QStringLiteral("label"), 15s))
        << a11y.describe().toStdString();
    EXPECT_TRUE(a11y.shows(QStringLiteral("Super, es klappt! 🎉"), QStringLiteral("label"), 15s)) << a11y.describe().toStdString();
    click(QStringLiteral("Weiter"), QStringLiteral("push button"));
    ASSERT_TRUE(a11y.shows(QStringLiteral("Schritt 9 von 9"), QStringLiteral("label"))) << a11y.describe().toStdString();

    // "Probeanruf machen" ends the wizard on the dial pad, whose field takes the number typed.
    ASSERT_FALSE(a11y.shows(dialButton, QStringLiteral("push button"), 0ms)) << "the dial pad shows before the wizard's end";
    click(QStringLiteral("Probeanruf machen"), QStringLiteral("push button"));
    EXPECT_TRUE(a11y.shows(dialButton, QStringLiteral("push button"), 15s)) << a11y.describe().toStdString();
    EXPECT_TRUE(a11y.shows(QStringLiteral("Nummer oder Name eintippen"), QStringLiteral("label"))) << a11y.describe().toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return !a11y.shows(QStringLiteral("Probeanruf machen"), {}, 0ms); }, 10s))
        << a11y.describe().toStdString();
    // The number field stands above the call button, not in the sidebar with the search.
    const int padColumn = control(dialButton, QStringLiteral("push button")).extents.center().x();
    const QString mobile = QStringLiteral("01712345678");
    x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), mobile});
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            const auto nodes = a11y.showing();
            return std::any_of(nodes.begin(), nodes.end(), [&](const auto& node) {
                return node.role == u"text" && node.extents.left() <= padColumn && node.extents.right() >= padColumn
                       && a11y.text(node) == mobile;
            });
        },
        10s))
        << "the number typed after „Probeanruf machen“ went elsewhere\n" << a11y.describe().toStdString();

    // The router's phone book under "Kontakte", got with the router user's login.
    expectTheRoutersPhoneBookUnderContacts();
    const auto loggedIn = [&] {
        const auto requests = router.requestsFor(QStringLiteral("GetPhonebook"));
        return int(std::count_if(requests.begin(), requests.end(), [](const auto& request) { return request.authorized; }));
    };
    EXPECT_GT(loggedIn(), 0);

    const QString preferences = QString::fromUtf8(test::readFile(Preferences::domainPath(Preferences::standardDomain())));
    EXPECT_TRUE(preferences.contains(QStringLiteral("\"setupCompleted\":true"))) << preferences.toStdString();
    EXPECT_TRUE(preferences.contains(QStringLiteral("\"setupRouter\":\"fritzbox\""))) << preferences.toStdString();
    EXPECT_TRUE(preferences.contains(QStringLiteral("\"fritzEnabled\":true"))) << preferences.toStdString();
    const QStringList secrets{QString::fromStdString(password), boxPassword};
    expectNowhereInTheClear(secrets);
    EXPECT_EQ(inTheKeyring(Keychain::Item::routerPassword), boxPassword);

    // Quit and started again: no wizard, the line registers by itself, and the router sync,
    // still on, logs in to the router again with the password from the keyring and shows
    // its phone book.
    const int loginsBefore = loggedIn();
    ASSERT_NO_FATAL_FAILURE(restartWithAFreshRouter(true));
    expectRegisteredByItselfWithoutTheWizard();
    EXPECT_TRUE(test::processEventsUntil([&] { return loggedIn() > loginsBefore; }, 20s))
        << "no new login at the router after the restart\n" << output().toStdString();
    expectTheRoutersPhoneBookUnderContacts();
    const QString kept = QString::fromUtf8(test::readFile(Preferences::domainPath(Preferences::standardDomain())));
    EXPECT_TRUE(kept.contains(QStringLiteral("\"fritzEnabled\":true"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("\"fritzUser\":\"tamberdaten\""))) << kept.toStdString();
    expectNowhereInTheClear(secrets);
    EXPECT_EQ(inTheKeyring(Keychain::Item::routerPassword), boxPassword);
    EXPECT_EQ(inTheKeyring(Keychain::Item::sipPassword), QString::fromStdString(password));
}

} // namespace first_use_test
} // namespace rz
