// The controller end to end, as the application runs it: the real SIP client on real queues
// with its audio engine on a private PulseAudio, events handed to the Qt main thread, the
// call notifier talking to a fake notification server on the test's own session bus
// (dbus-run-session), and kamailio or sipp on 127.0.0.1 as the router.

#include "ControllerFixture.h"

#include "app/look/ThemeSettings.h"
#include "calls/PhoneShutdown.h"

#include "../platform/desktop/FakeNotificationServer.h"
#include "../sip/SippScenario.h"
#include "media/audio/AudioIO.h"
#include "media/codec/G711.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/audio/PulseClipPlayer.h"
#include "platform/desktop/DBusCallNotifier.h"
#include "platform/desktop/LinuxMicrophoneAccess.h"
#include "platform/desktop/MainThreadQueue.h"
#include "sounds/GreetingTemplate.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "sounds/Transcriber.h"
#include "support/KamailioConfig.h"
#include "support/MonitorRecording.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/qt/ProcessEventsUntil.h"
#include "ui/shared/SharedObjects.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <regex>
#include <span>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::FakeNotificationServer;
using test::KamailioConfig;
using test::processEventsUntil;
using test::PulseAudioServer;
using test::SippScenario;

// Runs during static initialisation, before main() creates the Qt application and before a fixture
// member starts a server. The result is kept because nothing can be asserted this early; SetUp
// checks it for each test.
const bool isolated = PulseAudioServer::isolateThisProcess();

// GoogleTest builds a new fixture for each test, so store, keyring, sound server and ports start
// afresh. A test optionally prepares the store through makeStore(), then calls start(), then
// connectForCallers() for the client's port, and only then lets sipp call in.
class ControllerWithPeers : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so a process that was not
        // isolated never gets as far as building a controller.
        ASSERT_TRUE(isolated);
        test::requireTools({"sipp", "kamailio", "pulseaudio"});
        ASSERT_TRUE(pulse.running()) << pulse.log();
        // The fake server joins the bus named in the environment, which is the session bus the
        // notifier in start() uses, so what the notifier sends arrives in this object.
        ASSERT_TRUE(notifications.start(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"))) << "run inside dbus-run-session";
    }

    // The order matters: the controller holds a plain pointer to the store, so it goes first. The
    // event loop then runs on for a moment so that work already posted to the main thread is
    // delivered while the fixture's members still exist.
    void TearDown() override
    {
        phone.reset();
        store.reset();
        // The condition is never true, so this runs the event loop for the full 100 ms. The tests
        // use the same form wherever time has to pass without blocking the main thread.
        processEventsUntil([] { return false; }, 100ms);
    }

    // The controller with the store (made now unless the test made it) and the account.
    PhoneController& start(const SIPAccount& account)
    {
        // The account is in the store before the controller exists, so the controller finds it
        // there as soon as setStore() hands the store over.
        makeStore().setAccount(account);

        PhoneController::Environment environment;
        environment.preferences = &preferences;
        environment.mainQueue = MainThreadQueue::instance();
        // The controller calls this when it wants its SIP client. The lambda captures the fixture,
        // so it may run only while the fixture lives; the client made is also kept in `client`,
        // where tests read its log and its busy plan.
        environment.makeSIPClient = [this](SIPClient::Handler handler, MainThreadHandoff handoff) {
            auto queues = realQueues();
            PulseAudioBackend::Options sound;
            sound.server = pulse.address();
            // Queues and backend are made once per client and shared with the audio factory below,
            // so each AudioIO it makes works on the client's own queues and on the private sound
            // server.
            auto backend = std::make_shared<PulseAudioBackend>(sound);
            SIPClient::Environment sip;
            sip.queues = queues;
            sip.mainThread = std::move(handoff);
            sip.makeAudio = [queues, backend] { return AudioIO::create({queues, backend}); };
            // The events as the controller gets them, in its order.
            client = SIPClient::create(
                [this, handler](const SIPEvent& event) {
                    // Recorded before it is passed on, so the event already stands in `events`
                    // when the handler's effects become visible, and firstIndex() can compare the
                    // order of arrival.
                    events.push_back(event);
                    handler(event);
                },
                std::move(sip));
            return client;
        };
        // Writes to the same string as the store's password functions in makeStore(), so a
        // password saved by either side is the one loaded later.
        environment.savePassword = [this](const QString& password) {
            keyring = password;
            return true;
        };
        DBusCallNotifier::Options notifierOptions;
        // Fixed to false so that the notifier's decisions do not depend on focus, not even in the
        // test that opens and activates a window of its own.
        notifierOptions.applicationActive = [] { return false; };
        environment.notifier = std::make_unique<DBusCallNotifier>(QDBusConnection::sessionBus(), notifierOptions);
        environment.wakeMonitor = std::make_unique<FakeWakeMonitor>();
        environment.networkMonitor = std::make_unique<FakeNetworkPathMonitor>();
        environment.microphone = std::make_unique<LinuxMicrophoneAccess>();
        environment.windows = std::make_unique<FakeWindowActivation>();
        environment.phoneHandoff = std::make_unique<FakePhoneHandoff>();
        environment.inputMute = std::make_unique<FakeInputMute>();
        environment.headsetMute = std::make_unique<FakeHeadsetMuteMonitor>();
        // One player on the private server serves both the ringer and the knocking sound; what
        // they play goes to the null sink, where a test can record it.
        auto clips = std::make_shared<PulseClipPlayer>(PulseClipPlayer::Options{.server = pulse.address()});
        RingtonePlayer::Environment ring;
        ring.clips = clips;
        environment.ringer = std::make_unique<RingtonePlayer>(std::move(ring));
        environment.knock = std::make_unique<SystemSound>(QStringLiteral("Tink"), SystemSound::Environment{.clips = clips});
        // The recogniser is the fake one, so a transcription stays open until the test calls
        // speech.answer(). That lets a test look at the state between the recorded message and its
        // text.
        environment.transcriber = std::make_unique<Transcriber>(Transcriber::Options{speech.factory(), MainThreadQueue::instance(), 90s});
        phone = std::make_unique<PhoneController>(std::move(environment));
        // A plain pointer is passed and the fixture keeps ownership. It is never null here,
        // because makeStore() ran at the top of start().
        phone->setStore(store.get());
        return *phone;
    }

    // Can be called any number of times: the first call builds the store, later ones return the
    // same object. A test that needs greetings, blocked numbers or rules in place before the
    // controller starts calls this first, and start() then keeps those settings.
    PhoneStore& makeStore()
    {
        if (store)
            return *store;
        PhoneStore::Environment environment;
        environment.passwords.load = [this] { return keyring; };
        environment.passwords.save = [this](const QString& password) {
            keyring = password;
            // An empty password clears the keyring as well, but the first field of the result is
            // then false.
            return Keychain::SaveResult{!password.isEmpty(), {}};
        };
        // The quitting test opens calls.json in this same folder to see what reached the disk.
        environment.directory = xdg.dataFolder();
        environment.preferences = &preferences;
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        store = std::make_unique<PhoneStore>(std::move(environment));
        return *store;
    }

    // An account whose registrar is where sipp will bring the callers from; nothing answers
    // the REGISTER there, but the router's requests are taken all the same.
    SIPAccount callerAccount() const
    {
        SIPAccount account;
        account.username = QStringLiteral("alice");
        account.password = QStringLiteral("secret");
        account.registrar = QStringLiteral("127.0.0.1");
        // Nothing listens on this port until a scenario is started with it as its source port.
        // From then on the calls come from the very address the account names as its registrar.
        account.port = routerPort;
        return account;
    }

    // Connects and waits for the first REGISTER, which tells the client's port.
    std::uint16_t connectForCallers()
    {
        // Sends the REGISTER and returns at once; the event loop below has to run before the
        // request can show up in the log. A result of 0 means that none was seen within five
        // seconds, so callers assert that the port is not 0.
        phone->connect();
        std::uint16_t port = 0;
        processEventsUntil(
            [&] {
                static const std::regex contact("\nContact: <sip:[^@]*@127\\.0\\.0\\.1:([0-9]+)>");
                for (const SIPLogEntry& entry : client->logEntries()) {
                    std::smatch match;
                    // Incoming entries are left out, since their Contact would name the other
                    // side. If several requests match, the last one in the log wins.
                    if (entry.outgoing && std::regex_search(entry.text, match, contact))
                        port = std::uint16_t(std::stoi(match[1]));
                }
                return port != 0;
            },
            5s);
        return port;
    }

    // Waits by running the event loop, which the controller needs in order to receive its events.
    // The result tells whether the condition came true before the limit, so it belongs inside an
    // assertion.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
    {
        return processEventsUntil(done, limit);
    }

    // Counts what was ever sent with exactly this summary, whether or not it is still shown; what
    // is still shown is in notifications.onScreen. Clearing notifications.notified starts the
    // count again.
    int notified(const QString& summary) const
    {
        int count = 0;
        for (const auto& n : notifications.notified)
            count += n.summary == summary ? 1 : 0;
        return count;
    }

    // Gives the position of the first event of that kind, or -1 when there was none. Since -1 is
    // smaller than any real position, an order check must first make sure that the event expected
    // earlier exists.
    template <typename Case>
    std::ptrdiff_t firstIndex() const
    {
        auto it = std::find_if(events.begin(), events.end(), [](const SIPEvent& e) { return e.as<Case>() != nullptr; });
        return it == events.end() ? -1 : it - events.begin();
    }

    // Members are built from top to bottom and destroyed from bottom to top. The sandbox therefore
    // exists before the preferences work out their path, and the sound server and the fake
    // notifications outlive the client, store and controller that use them.
    test::XdgSandbox xdg;
    test::TempDir temporary{"rz-controller-peers"};
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    // The null sink swallows the sound, but PulseAudio gives each sink a monitor source, here
    // "speaker.monitor", from which the preview test records what was played.
    PulseAudioServer pulse{{"module-null-sink sink_name=speaker", "module-null-source source_name=microphone"}};
    FakeNotificationServer notifications;
    FakeSpeechRecognizer speech;
    // Stands in for the system keyring: the store loads its password from here, and both the store
    // and the controller save to it.
    QString keyring;
    // Chosen once per test, so the account's registrar and the first caller's source port agree.
    const std::uint16_t routerPort = test::freeUdpPort();
    // A second owner beside the controller, so the log can still be read after the shutdown has
    // run, and the client outlasts the controller in TearDown.
    std::shared_ptr<SIPClient> client;
    std::vector<SIPEvent> events;
    std::unique_ptr<PhoneStore> store;
    std::unique_ptr<PhoneController> phone;
};

// The ringtone page's preview: a tap on a row is heard on the speaker, and the stop that
// leaving the page calls silences it within 100 ms.
TEST_F(ControllerWithPeers, ARingtonePreviewIsHeardAndLeavingThePageSilencesItAtOnce)
{
    PhoneController& controller = start(callerAccount());
    test::MonitorRecording recording(pulse, temporary, "speaker.monitor");
    ASSERT_TRUE(recording.running());
    // warmRing's first burst lasts 0.95 s; the preview is stopped in the middle of it.
    controller.selectRingtone(Ringtone::warmRing);
    ASSERT_EQ(controller.previewingTone(), Ringtone::warmRing);
    QElapsedTimer played;
    played.start();
    // Half a second of ringing, with the event loop running, puts the stop well inside the first
    // burst, so silence afterwards comes from the stop and not from a pause in the tone.
    waitFor([] { return false; }, 500ms);
    controller.stopPreview();
    // Measured after stopPreview() has returned, so a slow timer or a slow stop widens the limit
    // below instead of failing the test by chance.
    const double stoppedAfter = double(played.elapsed()) / 1000;
    EXPECT_FALSE(controller.previewingTone());
    // The recording goes on past the point where the unstopped burst would have ended; without
    // this wait a tone that went on playing would be cut from the recording and pass unnoticed.
    waitFor([] { return false; }, 800ms);

    constexpr std::size_t window = 160; // 10 ms
    const std::vector<double> levels = test::MonitorRecording::levels(recording.stop(), window);
    std::ptrdiff_t first = -1, last = -1;
    // Finds the first and the last window at or above -50 dB. The span between them counts as
    // heard even if it has quiet windows inside, so a sound that stops and comes back makes the
    // span longer.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] >= -50) {
            first = first < 0 ? std::ptrdiff_t(i) : first;
            last = std::ptrdiff_t(i);
        }
    }
    ASSERT_GE(first, 0) << "the preview was not heard";
    // The +1 counts both end windows: first 20 and last 69 are 50 windows of 10 ms, so 0.5 s.
    const double heard = double(last - first + 1) * window / test::MonitorRecording::rate;
    // Only about half of the playing time is demanded, which leaves room for the delay before the
    // sound starts.
    EXPECT_GT(heard, 0.25);
    // With a stop after 0.5 s the limit is 0.6 s. A burst left to play its 0.95 s would exceed it.
    EXPECT_LE(heard, stoppedAfter + 0.1) << "still heard after the stop";
}

// Goes through two registrations with one controller: the right password must register without
// leaving traces in the log, then a wrong one must end in a failure that starts no timer for
// another try.
TEST_F(ControllerWithPeers, KamailioRegistersTheRightPasswordAndNeverRetriesAWrongOne)
{
    test::TempDir run("rz-kamailio");
    KamailioConfig config;
    auto kamailio = config.start(run.path());
    ASSERT_TRUE(kamailio) << "kamailio did not start";
    SIPAccount account;
    account.username = QStringLiteral("alice");
    account.password = QStringLiteral("secret");
    account.registrar = QStringLiteral("127.0.0.1");
    account.port = config.port;
    PhoneController& c = start(account);

    c.connect();
    // Checked before the event loop has run, so connect() itself must set this state; it cannot
    // come from an answer of the server.
    EXPECT_EQ(c.registration(), RegistrationStatus::registering());
    ASSERT_TRUE(waitFor([&] { return c.registration() == RegistrationStatus::registered(); }))
        << c.registrationMessage().toStdString();
    EXPECT_TRUE(c.passwordStored());
    // Taken after the registration succeeded, so the log already holds the request that carried
    // the digest answer. The two checks for absence below would mean little on an earlier log.
    const QString log = c.sipLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("→ Computer sendet: REGISTER")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret"))) << "the password reached the log";
    EXPECT_FALSE(log.contains(QStringLiteral("response="))) << "a digest answer reached the log";

    account.password = QStringLiteral("falsch");
    // The same store and controller go on; the next connect() has to pick up the changed password.
    store->setAccount(account);
    c.connect();
    // Waits for the state alone, so that a different error text shows up as a clear mismatch in
    // the next check and not as a timeout.
    ASSERT_TRUE(waitFor([&] { return c.registration().state() == RegistrationStatus::State::failed; }));
    EXPECT_EQ(c.registration(), RegistrationStatus::failed("Benutzername oder Passwort falsch."));
    // 30 is the delay expected while no failure has been counted towards reconnecting.
    EXPECT_EQ(c.reconnectDelay(), 30) << "a wrong password counted as a failure to retry";
    EXPECT_FALSE(c.line()->reconnectPending()) << "a wrong password is tried again";
}

TEST_F(ControllerWithPeers, ACallerWhoGivesUpLeavesOneMissedRowAndOneNotification)
{
    PhoneController& c = start(callerAccount());
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    // The scenario calls from routerPort, the address the client knows as its registrar, to the
    // port the client announced in its REGISTER.
    SippScenario sipp("caller-gives-up.xml", {{"@RING@", "1500"}, {"@NAME@", "Dora"}, {"@NUMBER@", "0307771"}}, 1,
                      SippScenario::Caller{routerPort, port});
    ASSERT_TRUE(sipp.started());
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << sipp.log();
    EXPECT_EQ(c.currentName(), std::optional<QString>(QStringLiteral("Dora")));
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << sipp.log();
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
    ASSERT_TRUE(waitFor([&] { return notified(QStringLiteral("Verpasster Anruf")) > 0; }));
    // A second notification would come a little later than the first; the pause gives it time to
    // arrive, so the counts of exactly one below mean something.
    processEventsUntil([] { return false; }, 300ms);

    ASSERT_EQ(store->calls().size(), 1);
    const CallRecord& row = store->calls().front();
    EXPECT_EQ(row.number, QStringLiteral("0307771"));
    EXPECT_EQ(row.direction, CallDirection::missed);
    EXPECT_EQ(row.duration, 0);
    EXPECT_EQ(c.state(), PhoneCallState::idle());
    EXPECT_EQ(notified(QStringLiteral("Verpasster Anruf")), 1);
    EXPECT_EQ(notified(QStringLiteral("Dora (0307771)")), 1) << "the ringing call's notification";
    // Two notifications were sent, but one is left: the ringing one must be withdrawn when the
    // caller gives up, and the missed call's stays.
    EXPECT_TRUE(notifications.onScreen.size() == 1) << "the incoming-call notification stayed";
}

// What the router hands over as the caller shows as a person reads it, in the call window,
// both notifications and the history alike: nothing invisible in the name, the number where
// nothing is left of the name, a number's digits as ASCII digits. A name the caller gave
// himself never stands in a notification without the number; a contact's name does.
TEST_F(ControllerWithPeers, ACallersNameAndNumberShowWithoutInvisibleCharactersEverywhere)
{
    // Each row gives what the router sends, then the name and number shown in the call, then the
    // notification text. Among them are zero-width and tag characters, a line separator, a name
    // made only of a filler character, and full-width and Arabic-Indic digits. For example the
    // digits U+FF11 U+FF11 U+FF12 must come out as "112", with no name at all.
    const struct {
        std::string name;
        std::string number;
        std::optional<QString> shownName;
        QString shownNumber;
        QString notified;
    } cases[] = {
        {"Ma\u200Bx\u00AD B\U000E0041ank", "03\u200B01", QStringLiteral("Max Bank"), QStringLiteral("0301"),
         QStringLiteral("Max Bank (0301)")},
        {"Max\u2028Polizei 110", "0900123456", QStringLiteral("MaxPolizei 110"), QStringLiteral("0900123456"),
         QStringLiteral("MaxPolizei 110 (0900123456)")},
        {"Polizei 110", "0900123456", QStringLiteral("Polizei 110"), QStringLiteral("0900123456"),
         QStringLiteral("Polizei 110 (0900123456)")},
        {"Polizei 110", "0307770", QStringLiteral("Erika Muster"), QStringLiteral("0307770"), QStringLiteral("Erika Muster")},
        {"\u3164", "0900123457", std::nullopt, QStringLiteral("0900123457"), QStringLiteral("0900123457")},
        {"", "\uFF11\uFF11\uFF12", std::nullopt, QStringLiteral("112"), QStringLiteral("112")},
        {"\u0627\u0644\u0634\u0631\u0637\u0629", "\u0660\u0663\u0660\u0661", QStringLiteral("\u0627\u0644\u0634\u0631\u0637\u0629"),
         QStringLiteral("0301"), QStringLiteral("\u0627\u0644\u0634\u0631\u0637\u0629 (0301)")},
    };
    Contact erika;
    erika.firstName = QStringLiteral("Erika");
    erika.lastName = QStringLiteral("Muster");
    // The same number as in the fourth row. There the contact's name must replace the name the
    // caller sent, and it stands in the notification without the number.
    erika.phone = QStringLiteral("0307770");
    PhoneController& c = start(callerAccount());
    store->setContacts({erika});
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.notified.toStdString());
        // The history keeps growing through the loop, so each pass waits for one row more than it
        // found at its start.
        const qsizetype rows = store->calls().size();
        // Without this the missed-call notification of the previous row would satisfy the wait
        // further down at once.
        notifications.notified.clear();
        SippScenario sipp("caller-gives-up.xml", {{"@RING@", "300"}, {"@NAME@", row.name}, {"@NUMBER@", row.number}}, 1,
                          SippScenario::Caller{routerPort, port});
        ASSERT_TRUE(sipp.started());
        ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << sipp.log();
        // An empty optional is expected where nothing readable is left of the name, not an empty
        // string.
        EXPECT_EQ(c.currentName(), row.shownName);
        EXPECT_EQ(c.currentNumber(), row.shownNumber);
        ASSERT_TRUE(waitFor([&] { return store->calls().size() == rows + 1; })) << sipp.log();
        EXPECT_EQ(sipp.finish(), 0) << sipp.log();
        ASSERT_TRUE(waitFor([&] { return notified(QStringLiteral("Verpasster Anruf")) > 0; }));

        // New rows are put at the front, so front() is the call just made.
        EXPECT_EQ(store->calls().front().number, row.shownNumber);
        EXPECT_EQ(notified(row.notified), 1) << "the ringing call's notification";
        // The summary of a missed call is the same for every caller; who it was stands in the
        // body, which must read just like the ringing call's summary.
        for (const auto& n : notifications.notified) {
            if (n.summary == u"Verpasster Anruf") {
                EXPECT_EQ(n.body, row.notified);
            }
        }
    }
}

TEST_F(ControllerWithPeers, AnAnsweredCallerWhoHangsUpLeavesAnIncomingRowWithItsDuration)
{
    test::TempDir files("rz-sipp-caller");
    PhoneController& c = start(callerAccount());
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    SippScenario sipp("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "1000"}, {"@SPEAK@", "1500"}}, 1,
                      SippScenario::Caller{routerPort, port});
    ASSERT_TRUE(sipp.started());
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << sipp.log();
    c.answer();
    // Checked without running the event loop, so answer() has to switch the state at once and not
    // wait for the caller's ACK.
    EXPECT_EQ(c.state().kind(), PhoneCallState::Kind::connected);
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << sipp.log();
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();

    const CallRecord& row = store->calls().front();
    EXPECT_EQ(row.direction, CallDirection::incoming);
    // The caller waits 1000 ms and speaks for 1500 ms, which makes at least 2.5 s. The upper limit
    // leaves time for the hang-up and a slow machine.
    EXPECT_GT(row.duration, 2.5);
    EXPECT_LT(row.duration, 6);
    // The note is for calls with a special outcome, such as a refused or forwarded one; a plainly
    // answered call has none.
    EXPECT_EQ(row.note, std::nullopt);
    EXPECT_EQ(c.state(), PhoneCallState::idle());
    EXPECT_EQ(notified(QStringLiteral("Verpasster Anruf")), 0);
}

// Quitting during a call (the program's "Beenden"): the caller hears our BYE, the router gets
// a REGISTER with Expires 0, the history row is on disk, and the end comes by itself within
// its bound even though nobody answers the REGISTER.
TEST_F(ControllerWithPeers, QuittingDuringACallHangsUpUnregistersAndThenEnds)
{
    test::TempDir files("rz-sipp-quit");
    PhoneController& c = start(callerAccount());
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    SippScenario sipp("caller-cut-off.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "200"}}, 1,
                      SippScenario::Caller{routerPort, port});
    ASSERT_TRUE(sipp.started());
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << sipp.log();
    c.answer();
    // The 200 OK and the caller's ACK.
    processEventsUntil([] { return false; }, 500ms);

    bool ended = false;
    int endings = 0;
    // The callback is called once the shutdown is over. It writes to local variables, so the test
    // has to wait for it before leaving this scope.
    PhoneShutdown::run(c, [&] {
        ended = true;
        ++endings;
    });
    // The event loop has not run since, so a true here would mean that the shutdown reported its
    // end without waiting for anything.
    EXPECT_FALSE(ended) << "not before the line is off or the bound has passed";
    ASSERT_TRUE(waitFor([&] { return ended; }, 5s));
    EXPECT_EQ(sipp.finish(), 0) << "the caller saw BYE and answered it\n" << sipp.log();
    // A late answer or a timer running out could report the end a second time; this pause gives it
    // the chance, and the count below must still be one.
    processEventsUntil([] { return false; }, 300ms);
    EXPECT_EQ(endings, 1);

    // The whitespace after the 0 is the line's end, so "Expires: 0" matches but a value that
    // merely begins with 0 does not.
    static const std::regex expiresZero("\nExpires: 0\\s");
    bool unregistered = false;
    for (const SIPLogEntry& entry : client->logEntries())
        unregistered |= entry.outgoing && entry.text.rfind("REGISTER ", 0) == 0 && std::regex_search(entry.text, expiresZero);
    EXPECT_TRUE(unregistered);

    // Forces pending changes out to the file. The test then reads the file itself and not the
    // store, since the point is that the row survives the end of the program.
    store->flush();
    QFile history(xdg.dataFolder() + QStringLiteral("/calls.json"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QByteArray stored = history.readAll();
    EXPECT_TRUE(stored.contains("040555")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\"incoming\"")) << stored.toStdString();
}

TEST_F(ControllerWithPeers, ASecondCallerKnocksAndGivesUp)
{
    test::TempDir files("rz-sipp-caller");
    PhoneController& c = start(callerAccount());
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    // The first call has to outlast the second: it waits 4000 ms, while the second caller rings
    // for 1500 ms and gives up.
    SippScenario first("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "4000"}, {"@SPEAK@", "500"}},
                       1, SippScenario::Caller{routerPort, port});
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << first.log();
    c.answer();
    // The first scenario still occupies routerPort, so the second caller needs a source port of
    // its own.
    const std::uint16_t secondPort = test::freeUdpPort();
    SippScenario second("caller-gives-up.xml", {{"@RING@", "1500"}, {"@NAME@", "Dora"}, {"@NUMBER@", "0307771"}}, 1,
                        SippScenario::Caller{secondPort, port});
    ASSERT_TRUE(waitFor([&] { return c.waitingCaller().has_value(); })) << second.log();
    EXPECT_EQ(c.waitingCaller()->name, std::optional<QString>(QStringLiteral("Dora")));
    // The first row to appear belongs to the second caller, because that call is over while the
    // first goes on; a row is written when its call ends.
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << second.log();
    EXPECT_EQ(second.finish(), 0) << second.log();

    EXPECT_TRUE(waitFor([&] { return notified(QStringLiteral("Anklopfen: Dora (0307771)")) == 1; }));
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().note, std::optional<QString>(QStringLiteral("Angeklopft – nicht angenommen")));
    EXPECT_EQ(store->calls().front().number, QStringLiteral("0307771"));
    EXPECT_FALSE(c.waitingCaller());
    EXPECT_EQ(c.state().kind(), PhoneCallState::Kind::connected) << "the first call went on";
    // Now the first caller hangs up as well, and that call's row comes second. Waiting for it also
    // ends that scenario before its result is read.
    ASSERT_TRUE(waitFor([&] { return store->calls().size() == 2; })) << first.log();
    EXPECT_EQ(first.finish(), 0) << first.log();
}

TEST_F(ControllerWithPeers, WithoutCallWaitingASecondCallerHearsTheBusyAnnouncementAndLeavesAMessage)
{
    test::TempDir files("rz-sipp-caller");
    // The store is made and filled before start(), so the busy rule is already there when the
    // controller receives the store.
    PhoneStore& s = makeStore();
    const auto greetingFile = temporary.path() / "besetzt.wav";
    TelephoneAudio::writeWAV(TelephoneAudio::tone(600, 0.5, 0.3), greetingFile);
    const Greeting greeting = s.addGreeting(QString::fromStdString(greetingFile.string()), QStringLiteral("Besetzt"),
                                            Greeting::Source::imported, std::nullopt, false);
    AnnouncementSettings settings = s.announcementSettings();
    // The rule is switched on, plays this greeting and then records. It applies to a caller who
    // comes during a call, which is why call waiting is turned off below: otherwise the second
    // caller would knock.
    settings.busy = AnnouncementRule{true, greeting.id, AnnouncementAction::record};
    settings.beepBeforeRecording = false;
    s.setAnnouncementSettings(settings);

    PhoneController& c = start(callerAccount());
    c.setCallWaitingEnabled(false);
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    // Asserted before a caller is started, so that a rule lost between store and client fails here
    // and not as a timeout much later.
    ASSERT_TRUE(client->busyPlan()) << "the busy rule did not reach the client";
    // Long enough to span the whole second call, which waits 1200 ms and speaks for 2000 ms;
    // otherwise the line would no longer be busy.
    SippScenario first("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "6000"}, {"@SPEAK@", "500"}},
                       1, SippScenario::Caller{routerPort, port});
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << first.log();
    c.answer();
    const std::uint16_t secondPort = test::freeUdpPort();
    SippScenario second("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "1200"}, {"@SPEAK@", "2000"}},
                        1, SippScenario::Caller{secondPort, port});
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << second.log();
    EXPECT_EQ(second.finish(), 0) << second.log();

    EXPECT_FALSE(c.waitingCaller()) << "the second caller knocked";
    ASSERT_EQ(store->voiceMessages().size(), 1);
    EXPECT_TRUE(store->voiceMessages().front().whileBusy);
    // The caller speaks for 2 s after a pause that covers the half-second greeting. More than 1.5
    // s must be on the recording, which allows for some loss at its start or end.
    EXPECT_GT(store->voiceMessages().front().duration, 1.5);
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().note, std::optional<QString>(QStringLiteral("Während eines Gesprächs – Ansage abgespielt")));
    EXPECT_TRUE(waitFor([&] { return notified(QStringLiteral("Anruf während deines Gesprächs")) == 1; }));

    // The first call has to end before the events are compared, since its CallEnded is one of
    // them.
    ASSERT_TRUE(waitFor([&] { return store->calls().size() == 2; })) << first.log();
    const auto recorded = firstIndex<SIPEvent::VoicemailRecorded>();
    ASSERT_NE(recorded, -1);
    // A missing BusyCallHandled or CallEnded gives -1 and fails here too, because `recorded` is
    // known to be at least 0.
    EXPECT_LT(recorded, firstIndex<SIPEvent::BusyCallHandled>());
    EXPECT_LT(recorded, firstIndex<SIPEvent::CallEnded>()) << "the message came after the call ended";
    EXPECT_EQ(store->calls().front().direction, CallDirection::incoming);
}

// What the user's commands and the rules of incoming calls put on the wire, as sipp playing
// the router sees it: each scenario fails unless the client answers exactly as written.
class ControllerOnTheWire : public ControllerWithPeers {
protected:
    // The greeting of a short tone in the store.
    Greeting greeting()
    {
        // Goes through makeStore(), so after this call `store` is set even if start() has not run
        // yet, and tests use it directly.
        const auto file = temporary.path() / "ansage.wav";
        TelephoneAudio::writeWAV(TelephoneAudio::tone(600, 0.5, 0.3), file);
        return makeStore().addGreeting(QString::fromStdString(file.string()), QStringLiteral("Ansage"), Greeting::Source::imported,
                                       std::nullopt, false);
    }
    // A caller of a scenario file through the router to the connected client.
    std::unique_ptr<SippScenario> caller(const std::string& file, std::map<std::string, std::string> replacements,
                                         std::uint16_t from = 0)
    {
        // emplace() leaves an existing key alone, so these are defaults: a test that passes its
        // own "@NUMBER@", such as 0402223333, keeps it, and one that passes none calls as Erik
        // from 0307772.
        replacements.emplace("@NAME@", "Erik");
        replacements.emplace("@NUMBER@", "0307772");
        // A `from` of 0 means the router's own port. A second caller beside a running one must
        // pass another port, as routerPort is then taken.
        return std::make_unique<SippScenario>(file, replacements, 1, SippScenario::Caller{from ? from : routerPort, clientPort});
    }
    // Returns nothing because the ASSERT macros leave the function with a plain return. Call it
    // after the store has been prepared, and before caller(), which sends to clientPort.
    void connectCallers()
    {
        start(callerAccount());
        clientPort = connectForCallers();
        ASSERT_NE(clientPort, 0);
    }
    std::optional<QString> lastNote() const
    {
        return store->calls().isEmpty() ? std::optional<QString>(QStringLiteral("(keine Zeile)")) : store->calls().front().note;
    }

    // 0 until connectCallers() has found the port.
    std::uint16_t clientPort = 0;
};

TEST_F(ControllerOnTheWire, AnOutgoingCallDialsTheEscapedNumberAndHoldPressedTwiceSendsOneReInvite)
{
    SippScenario sipp("callee-is-held.xml", {}, 2, SippScenario::Trace::messages);
    SIPAccount account = callerAccount();
    // Here sipp plays the router for the registration as well, so the account points at the
    // scenario's own port and not at routerPort.
    account.port = sipp.port;
    PhoneController& c = start(account);
    c.connect();
    ASSERT_TRUE(waitFor([&] { return c.registration() == RegistrationStatus::registered(); })) << sipp.log();

    c.dial(QStringLiteral(" 0111 222#33"));
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::connected; })) << sipp.log();
    // Both presses come before the event loop runs again, so the second one meets a hold still
    // under way. It must neither send another re-INVITE nor take the hold back.
    c.toggleHold();
    c.toggleHold();
    ASSERT_TRUE(waitFor([&] { return c.isHeld(); })) << sipp.log();
    // A surplus re-INVITE would be sent about now; hanging up at once could hide it.
    processEventsUntil([] { return false; }, 300ms);
    c.hangUp();
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();

    // The pattern takes a request line only: INVITE at the start of a line, followed by a SIP
    // address. A "CSeq: 1 INVITE" header line does not match. Group 2 is the address.
    static const std::regex invite("(^|\n)INVITE (sip:[^ ]*) SIP/2\\.0");
    std::vector<std::string> uris;
    const std::string trace = sipp.messages();
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), invite); it != std::sregex_iterator(); ++it)
        uris.push_back((*it)[2]);
    ASSERT_EQ(uris.size(), 2u) << "the call's INVITE and one re-INVITE";
    // The blanks are dropped and "#" becomes "%23", so " 0111 222#33" is dialled as
    // "0111222%2333". Left bare, a "#" is not allowed in the user part of a SIP address.
    EXPECT_EQ(uris.front().rfind("sip:0111222%2333@", 0), 0u) << uris.front();
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); }));
    // The history keeps the number as it was typed, with its inner blanks and the "#"; only the
    // blank in front is gone.
    EXPECT_EQ(store->calls().front().number, QStringLiteral("0111 222#33"));
    EXPECT_EQ(store->calls().front().direction, CallDirection::outgoing);
}

TEST_F(ControllerOnTheWire, ABlockedCallerIsAnsweredAndHungUpOnWithoutASound)
{
    // This is the default number caller() uses, so the scenario below needs no number of its own
    // to be blocked.
    makeStore().addBlocked(QStringLiteral("0307772"), QStringLiteral("Werbung"));
    CallFilterSettings filter = store->callFilter();
    filter.action = BlockAction::hangUp;
    store->setCallFilter(filter);
    connectCallers();
    auto sipp = caller("caller-is-hung-up.xml", {});
    // sipp's end is awaited only once the controller has done its part: finish() blocks the
    // main thread, where the controller works.
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << sipp->log();
    EXPECT_EQ(sipp->finish(), 0) << sipp->log();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – abgewiesen")));
    EXPECT_EQ(phone->state(), PhoneCallState::idle());
    // Gives a wrongly sent notification time to arrive before the list is checked for being empty.
    processEventsUntil([] { return false; }, 200ms);
    // The text after the check is built only on failure, so front() is reached only when the list
    // has an entry.
    EXPECT_TRUE(notifications.notified.isEmpty()) << notifications.notified.front().summary.toStdString();
}

TEST_F(ControllerOnTheWire, ARingingCallerForwardedByAButtonIsRedirectedToTheTarget)
{
    connectCallers();
    auto sipp = caller("caller-is-redirected.xml", {{"@TARGET@", "sip:03012345@"}});
    ASSERT_TRUE(waitFor([&] { return phone->state().kind() == PhoneCallState::Kind::ringing; })) << sipp->log();
    QuickAction forward;
    forward.alias = QStringLiteral("Weiter");
    forward.kind = QuickActionKind::forward;
    // Typed with a blank on purpose: the redirect target and the history note must both carry
    // 03012345.
    forward.forwardNumber = QStringLiteral("030 12345");
    EXPECT_EQ(phone->runQuickAction(forward), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << sipp->log();
    EXPECT_EQ(sipp->finish(), 0) << sipp->log();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Weitergeleitet an 03012345 („Weiter“)")));
    EXPECT_EQ(phone->state(), PhoneCallState::idle());
}

TEST_F(ControllerOnTheWire, AWaitingCallerRefusedHears486AndTheFirstCallGoesOn)
{
    test::TempDir files("rz-sipp-caller");
    connectCallers();
    // The first call lasts beyond the refusal, so that its state can still be checked once the
    // second caller has gone.
    auto first = caller("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "5000"}, {"@SPEAK@", "500"}});
    ASSERT_TRUE(waitFor([&] { return phone->state().kind() == PhoneCallState::Kind::ringing; })) << first->log();
    phone->answer();
    auto second = caller("caller-is-refused.xml", {{"@WAIT@", "8000"}, {"@NUMBER@", "0402223333"}}, test::freeUdpPort());
    ASSERT_TRUE(waitFor([&] { return phone->waitingCaller().has_value(); })) << second->log();
    phone->rejectWaiting();
    EXPECT_EQ(second->finish(), 0) << second->log();
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); }));
    // The refused call ends first, so the only row so far is its own and not the first caller's.
    EXPECT_EQ(store->calls().front().number, QStringLiteral("0402223333"));
    EXPECT_EQ(phone->state().kind(), PhoneCallState::Kind::connected) << "the first call ended";
    EXPECT_EQ(first->finish(), 0) << first->log();
}

TEST_F(ControllerOnTheWire, AnImmediateRecordingAnnouncementTakesAMessageNotifiedOnceWithItsTextCut)
{
    test::TempDir files("rz-sipp-caller");
    const Greeting g = greeting();
    AnnouncementSettings settings = store->announcementSettings();
    settings.immediate = AnnouncementRule{true, g.id, AnnouncementAction::record};
    settings.beepBeforeRecording = false;
    store->setAnnouncementSettings(settings);
    connectCallers();
    auto sipp = caller("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "1200"}, {"@SPEAK@", "2000"}});
    // Waits for both: the row shows that the call is over, the request shows that the recording
    // reached the recogniser. It stays unanswered for now, so the checks below see the time before
    // the text is there.
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty() && speech.requestCount() == 1; })) << sipp->log();
    EXPECT_EQ(sipp->finish(), 0) << sipp->log();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Nachricht hinterlassen")));
    ASSERT_EQ(store->voiceMessages().size(), 1);
    EXPECT_GT(store->voiceMessages().front().duration, 1.5);
    // While the greeting ran, the call was shown with the button to take it over; at its end
    // that goes, and no missed call is reported: only the message, once its text is there.
    ASSERT_EQ(notifications.notified.size(), 1) << notifications.notified.back().summary.toStdString();
    const auto incoming = notifications.notified.front();
    // This scenario brings its own caller, Carla, so the default name and number that caller()
    // adds do not show here.
    EXPECT_EQ(incoming.summary, QStringLiteral("Carla (0405551)"));
    EXPECT_EQ(incoming.body, QStringLiteral("Ansage läuft (Anrufbeantworter) – „Annehmen“ übernimmt das Gespräch"));
    // The notification is followed by its id, since its text alone could not tell whether this
    // very one was closed.
    EXPECT_TRUE(waitFor([&] { return !notifications.onScreen.contains(incoming.id); })) << "the call's notification stayed";

    // Answers the first request with 300 characters, more than the notification shows.
    speech.answer(0, {std::string(300, 'x'), true, false});
    ASSERT_TRUE(waitFor([&] { return notifications.notified.size() > 1; }));
    processEventsUntil([] { return false; }, 200ms);
    ASSERT_EQ(notifications.notified.size(), 2) << notifications.notified.back().summary.toStdString();
    const auto message = notifications.notified.back();
    EXPECT_EQ(message.summary, QStringLiteral("Neue Nachricht"));
    // Of the 300 characters 180 are kept, followed by a blank, an ellipsis and the closing
    // quotation mark.
    EXPECT_TRUE(message.body.endsWith(QStringLiteral(": „") + QString(180, u'x') + QStringLiteral(" …“"))) << message.body.toStdString();
}

// What a caller hears: the RTP our client sends to a port of the test's own on 127.0.0.1,
// its A-law payload decoded in arrival order.
class CallerEar {
public:
    CallerEar()
    {
        // Non-blocking, because listen() is called from a wait condition on the main thread and
        // must return when no packet is there.
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port in the address is still 0, so the system picks a free one and getsockname()
        // tells which. If a step fails, port_ stays 0, which the test checks.
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0
            && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~CallerEar()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    CallerEar(const CallerEar&) = delete;
    CallerEar& operator=(const CallerEar&) = delete;

    std::uint16_t port() const { return port_; }
    // Takes in what has arrived.
    void listen()
    {
        std::uint8_t packet[2048];
        // The limit makes each call end even while packets keep coming; what is left stays in the
        // socket for the next call.
        for (int i = 0; i < 1000; ++i) {
            const ssize_t n = ::recv(socket_, packet, sizeof(packet), 0);
            // Covers an empty queue, where a non-blocking recv() gives -1, as well as a real
            // error.
            if (n <= 0)
                return;
            // An RTP header has 12 bytes and 4 more for each contributing source, whose number is
            // in the low four bits of the first byte: 0x80 gives 12, 0x82 gives 20.
            const std::size_t header = 12 + 4 * std::size_t(packet[0] & 0x0f);
            // Payload type 8 is A-law. The mask removes the marker bit, so 0x88 counts as 8 too.
            // The length test comes first, which keeps the second byte from being read in a packet
            // that is too short.
            if (std::size_t(n) <= header || (packet[1] & 0x7f) != 8)
                continue;
            const std::vector<std::int16_t> samples =
                G711::decode(std::span<const std::uint8_t>(packet + header, std::size_t(n) - header), G711::Law::aLaw);
            heard_.insert(heard_.end(), samples.begin(), samples.end());
        }
    }
    const std::vector<std::int16_t>& heard() const { return heard_; }
    // The share of 100 ms stretches among the first `count` samples whose level is above
    // silence (RMS over 100, about -50 dBFS), and the loudest stretch's RMS.
    std::pair<double, double> level(std::size_t count) const
    {
        // 800 samples are 100 ms at the 8000 samples a second of A-law telephony.
        const std::size_t window = 800;
        int loud = 0;
        int windows = 0;
        double loudest = 0;
        // Takes whole stretches only: with count 8000 and 7900 samples heard it looks at nine, and
        // the last 700 samples are left out.
        for (std::size_t start = 0; start + window <= std::min(count, heard_.size()); start += window) {
            double sum = 0;
            for (std::size_t i = start; i < start + window; ++i)
                sum += double(heard_[i]) * heard_[i];
            // The squares are summed as double, because 800 of them at full level would not fit
            // into an int.
            const double rms = std::sqrt(sum / window);
            loud += rms > 100 ? 1 : 0;
            loudest = std::max(loudest, rms);
            ++windows;
        }
        // With less than one whole stretch the share is 0, not a division by zero. Six loud
        // stretches out of ten give 0.6.
        return {windows ? double(loud) / windows : 0, loudest};
    }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::vector<std::int16_t> heard_;
};

// A ready-made greeting taken for "Sofort bei jedem Anruf" as the announcement page takes it
// (a copy in the library, the immediate rule on with it, ringing through after it): the
// caller hears the greeting as RTP for its whole length, then the call rings here.
TEST_F(ControllerOnTheWire, AWelcomeTemplateIsHeardAsRTPAndThenTheCallRingsThrough)
{
    const std::optional<std::filesystem::path> recording = GreetingTemplate::all().front().url();
    ASSERT_TRUE(recording) << "the template recordings are built with the program";
    PhoneStore& s = makeStore();
    const Greeting welcome = s.addGreeting(QString::fromStdString(recording->string()), GreetingTemplate::all().front().title,
                                           Greeting::Source::imported, std::nullopt, false);
    // Makes sure there is enough sound for the level check, which works in stretches of 100 ms.
    ASSERT_GT(welcome.duration, 1.0);
    AnnouncementSettings settings = s.announcementSettings();
    settings.immediate = AnnouncementRule{true, welcome.id, AnnouncementAction::ringThrough};
    s.setAnnouncementSettings(settings);
    connectCallers();

    CallerEar ear;
    ASSERT_NE(ear.port(), 0);
    // The caller stays 2.5 s longer than the greeting lasts, so the ringing after it can be seen:
    // a greeting of 4 s gives 6500 ms.
    const int listenMs = int(welcome.duration * 1000) + 2500;
    // The scenario names the ear's port as the place for the audio, so the client's RTP goes to
    // the test's own socket and not to sipp.
    auto sipp = caller("caller-listens.xml", {{"@RTPPORT@", std::to_string(ear.port())}, {"@WAIT@", std::to_string(listenMs)}});
    ASSERT_TRUE(sipp->started());
    // The call shows as ringing here from the start, with the greeting running.
    ASSERT_TRUE(waitFor([&] { return phone->state().kind() == PhoneCallState::Kind::ringing; })) << sipp->log();
    // The number of samples the whole greeting takes on the line: 4 s make 32000.
    const std::size_t greetingSamples = std::size_t(welcome.duration * 8000);
    ASSERT_TRUE(waitFor(
        [&] {
            // Reading happens inside the condition, so packets are fetched again and again while
            // the event loop runs; left unread, they could overflow the socket's buffer and be
            // lost.
            ear.listen();
            return ear.heard().size() >= greetingSamples;
        },
        std::chrono::milliseconds(listenMs)))
        << "the caller heard " << ear.heard().size() << " samples of " << greetingSamples << "\n" << sipp->log();
    // Limited to the greeting's length, so that silence or sound following it does not change the
    // share.
    const auto [share, loudest] = ear.level(greetingSamples);
    EXPECT_GT(share, 0.5) << "too much silence in the greeting";
    EXPECT_GT(loudest, 1000);
    // After it, the call rings on here until the caller hangs up.
    EXPECT_EQ(phone->state().kind(), PhoneCallState::Kind::ringing);

    // Keeps emptying the socket while waiting for the caller to hang up, which is what brings the
    // history row.
    ASSERT_TRUE(waitFor([&] {
        ear.listen();
        return !store->calls().isEmpty();
    })) << sipp->log();
    EXPECT_EQ(sipp->finish(), 0) << sipp->log();
}

// The page "VIP & Sperrliste" in a window of its own on the controller's store, as the
// settings show it, worked with the mouse and the keyboard through the window as a user does.
class FilterPageWindow {
public:
    FilterPageWindow(PhoneStore& store, PhoneController& phone, Preferences& preferences) : theme_(preferences)
    {
        // Has to come before the page is created, since the page takes its store, theme and
        // controller from there. The pointers are plain ones, so store and controller must outlive
        // this window.
        SharedObjects::set({&store, &theme_, nullptr, &phone, nullptr, nullptr});
        // Only the modules compiled into the test, as in the program.
        engine_.addImportPath(QStringLiteral("qrc:/"));
        // Connected before the page is loaded, so that warnings raised while it is being built are
        // caught as well.
        QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings)
                warnings_.append(warning.toString());
        });
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport ReziziRiza.Settings\n"
                          "Window { width: 760; height: 700; FilterSettingsPage { anchors.fill: parent } }",
                          QUrl(QStringLiteral("qrc:/filter-page-test.qml")));
        // create() returns null when the text does not load, and the cast gives null for anything
        // but a window. window_ then stays empty and ready() is false.
        window_.reset(qobject_cast<QQuickWindow*>(component.create()));
        // Read after create(), so it holds errors from loading as well as from building the page.
        errors_ = component.errorString();
        if (!window_)
            return;
        window_->show();
        window_->requestActivate();
        // Key presses reach a field only in an active window, so ready() demands this too.
        active_ = QTest::qWaitForWindowActive(window_.get());
    }
    // The window goes first, while the shared objects are still set; otherwise its bindings could
    // run once more against null pointers. Clearing them keeps a later test from finding pointers
    // to this one's store.
    ~FilterPageWindow()
    {
        window_.reset();
        SharedObjects::set({});
    }
    FilterPageWindow(const FilterPageWindow&) = delete;
    FilterPageWindow& operator=(const FilterPageWindow&) = delete;

    bool ready() const { return window_ && active_; }
    QString errors() const { return errors_; }
    // What Qt Quick warned about the page so far.
    const QStringList& warnings() const { return warnings_; }

    // The visible item of that name, wherever it lies in the window (popups too).
    QQuickItem* item(const QString& name) const
    {
        return find(root(), [&](QQuickItem* i) { return i->objectName() == name; });
    }
    // A click into the middle of the item; false when it is not inside the window.
    bool click(QQuickItem* target)
    {
        // Takes null, so the result of item() or find() can be passed on directly and a missing
        // item simply gives false.
        if (!target)
            return false;
        // An item of 100 by 40 at (20, 60) in the window is clicked at (70, 80).
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        if (!QRect(QPoint(0, 0), window_->size()).contains(at))
            return false;
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, at);
        return true;
    }
    // Clicks into the field and types the text, key by key.
    bool type(const QString& field, const QString& text)
    {
        QQuickItem* target = item(field);
        // The click must have given the field the focus; without this check the keys would go to
        // whatever item has it.
        if (!click(target) || !target->hasActiveFocus())
            return false;
        // Each character is sent as a Latin-1 key, so the text has to stay within that set.
        for (QChar c : text)
            QTest::keyClick(window_.get(), c.toLatin1());
        // Compares the whole content, so the field must have been empty before, and a key that was
        // swallowed or changed makes this false.
        return target->property("text").toString() == text;
    }
    // Opens the picker with a click and clicks the choice of that text in its list.
    bool choose(const QString& picker, const QString& choice)
    {
        if (!click(item(picker)))
            return false;
        QQuickItem* entry = nullptr;
        // The list may be built only after the click, so the entry is searched again and again
        // while events run, for up to five seconds.
        test::processEventsUntil(
            [&] {
                entry = find(root(), [&](QQuickItem* i) {
                    // The label inside an entry has the same text, and so may the picker's own
                    // parts; asking for a button type finds the entry that reacts to a click. The
                    // width keeps out one not laid out yet.
                    return i->property("text").toString() == choice && i->inherits("QQuickAbstractButton")
                           && i->width() > 0;
                });
                return entry != nullptr;
            },
            5s);
        // If the wait ran out, entry is null and click() returns false.
        return click(entry);
    }

private:
    QQuickItem* root() const
    {
        // Starts one level above the content item where there is one, so that items lying beside
        // the content, as an overlay may, are searched too.
        QQuickItem* content = window_->contentItem();
        return content->parentItem() ? content->parentItem() : content;
    }
    static QQuickItem* find(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted)
    {
        // An invisible item ends the search for everything below it, so a hidden page or a closed
        // list never gives a match.
        if (!root || !root->isVisible())
            return nullptr;
        // The item itself is tested before its children, so of nested matches the outer one is
        // found.
        if (wanted(root))
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = find(child, wanted))
                return found;
        return nullptr;
    }

    // The theme is declared before the engine, and the engine before the window, so they are
    // destroyed in the opposite order and nothing on the page outlives what it uses.
    ThemeSettings theme_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    QString errors_;
    QStringList warnings_;
    bool active_ = false;
};

// A number blocked on the page "VIP & Sperrliste" as a user does it (typed into the add row
// in another written form than the router brings, "Sperren" clicked) is turned away on the
// wire as the page's action says: refused with 486 while the action is "Am Computer nicht
// klingeln lassen", answered and hung up on once "Annehmen und sofort auflegen" is chosen;
// another number still rings.
TEST_F(ControllerOnTheWire, ANumberBlockedOnTheFilterPageIsTurnedAwayAsItsActionSaysAndOthersStillRing)
{
    connectCallers();
    // connectCallers() must have run before, since it creates the controller and the store that
    // are dereferenced here.
    FilterPageWindow page(*store, *phone, preferences);
    ASSERT_TRUE(page.ready()) << page.errors().toStdString();
    // Typed in international form. The router sends 0307772, so the filter has to treat +49 30
    // 7772 and 0307772 as the same number.
    ASSERT_TRUE(page.type(QStringLiteral("newNumber"), QStringLiteral("+49 30 7772")));
    ASSERT_TRUE(page.type(QStringLiteral("newLabel"), QStringLiteral("Werbung")));
    ASSERT_TRUE(page.click(page.item(QStringLiteral("blockButton"))));
    ASSERT_EQ(store->blockedNumbers().size(), 1);
    EXPECT_EQ(store->blockedNumbers().front().number, QStringLiteral("+49 30 7772"));
    EXPECT_EQ(store->blockedNumbers().front().label, QStringLiteral("Werbung"));
    EXPECT_EQ(page.item(QStringLiteral("newNumber"))->property("text").toString(), QString()) << "the field was not emptied";
    // The test has not touched the action up to here, so this is the default the first blocked
    // call is measured against.
    EXPECT_EQ(store->callFilter().action, BlockAction::silentReject);

    // Whether anything told the user of the blocked number.
    const auto toldOfBlocked = [&] {
        // Runs when called, at the end of the test, over a list that was never cleared, so it
        // covers both blocked calls. The other caller's number ends in 3 and cannot be mistaken
        // for it.
        for (const auto& n : notifications.notified)
            if (n.summary.contains(QStringLiteral("0307772")) || n.body.contains(QStringLiteral("0307772")))
                return true;
        return false;
    };

    // The router brings the blocked number as 0307772: refused at once, never ringing here.
    auto refused = caller("caller-is-refused.xml", {{"@WAIT@", "4000"}});
    ASSERT_TRUE(waitFor([&] { return store->calls().size() == 1; })) << refused->log();
    EXPECT_EQ(refused->finish(), 0) << refused->log();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – am Computer nicht geklingelt")));
    EXPECT_EQ(phone->state(), PhoneCallState::idle());

    // Another number rings, and is told, until its caller gives up.
    auto other = caller("caller-gives-up.xml", {{"@RING@", "1200"}, {"@NUMBER@", "0307773"}});
    ASSERT_TRUE(waitFor([&] { return phone->state().kind() == PhoneCallState::Kind::ringing; })) << other->log();
    // The state carries the number as well, so this also shows that it is the unblocked caller who
    // rings.
    EXPECT_EQ(phone->state(), PhoneCallState::ringing(QStringLiteral("0307773")));
    ASSERT_TRUE(waitFor([&] { return store->calls().size() == 2; })) << other->log();
    EXPECT_EQ(other->finish(), 0) << other->log();
    EXPECT_EQ(store->calls().front().direction, CallDirection::missed);
    EXPECT_EQ(notified(QStringLiteral("Erik (0307773)")), 1);

    // The page's picker changes what the blocked caller meets: answered, then hung up on.
    ASSERT_TRUE(page.choose(QStringLiteral("blockAction"), QStringLiteral("Annehmen und sofort auflegen")));
    ASSERT_EQ(store->callFilter().action, BlockAction::hangUp);
    auto hungUp = caller("caller-is-hung-up.xml", {});
    ASSERT_TRUE(waitFor([&] { return store->calls().size() == 3; })) << hungUp->log();
    EXPECT_EQ(hungUp->finish(), 0) << hungUp->log();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – abgewiesen")));
    EXPECT_EQ(phone->state(), PhoneCallState::idle());
    EXPECT_FALSE(toldOfBlocked()) << "a notification told of the blocked number";
    // Checked last, so that it covers loading the page, typing, and choosing from the list.
    EXPECT_TRUE(page.warnings().isEmpty()) << page.warnings().join(u'\n').toStdString();
}

} // namespace
} // namespace rz

// The filter page's test shows a window: GoogleTest inside a QGuiApplication, without a
// display, Qt Quick drawing in software.
int main(int argc, char** argv)
{
    // A platform set from outside is kept, so the window can be watched on a real display. It has
    // to be set before the application object is created, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Exists before the first test and until the last one is over, because event loop, timers and
    // windows depend on it.
    QGuiApplication app(argc, argv);
    // Must come before the first Quick window is made; the choice has no effect on a window whose
    // rendering has already been set up.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Has to be set before a QML file that imports the controls is loaded, here by the filter
    // page's test.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    return RUN_ALL_TESTS();
}
