// The controller end to end, as the application runs it: the real SIP client on real queues
// with its audio engine on a private PulseAudio, events handed to the Qt main thread, the
// call notifier talking to a fake notification server on the test's own session bus
// (dbus-run-session), and kamailio or sipp on 127.0.0.1 as the router.

#include "ControllerFixture.h"

#include "../platform/desktop/FakeNotificationServer.h"
#include "../sip/SippScenario.h"
#include "media/audio/AudioIO.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/audio/PulseClipPlayer.h"
#include "platform/desktop/DBusCallNotifier.h"
#include "platform/desktop/LinuxMicrophoneAccess.h"
#include "platform/desktop/MainThreadQueue.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "sounds/Transcriber.h"
#include "support/KamailioConfig.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QDBusConnection>

#include <regex>

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::FakeNotificationServer;
using test::KamailioConfig;
using test::processEventsUntil;
using test::PulseAudioServer;
using test::SippScenario;

const bool isolated = PulseAudioServer::isolateThisProcess();

class ControllerWithPeers : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        test::requireTools({"sipp", "kamailio", "pulseaudio"});
        ASSERT_TRUE(pulse.running()) << pulse.log();
        ASSERT_TRUE(notifications.start(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"))) << "run inside dbus-run-session";
    }

    void TearDown() override
    {
        phone.reset();
        store.reset();
        processEventsUntil([] { return false; }, 100ms);
    }

    // The controller with the store (made now unless the test made it) and the account.
    PhoneController& start(const SIPAccount& account)
    {
        makeStore().setAccount(account);

        PhoneController::Environment environment;
        environment.preferences = &preferences;
        environment.mainQueue = MainThreadQueue::instance();
        environment.makeSIPClient = [this](SIPClient::Handler handler, MainThreadHandoff handoff) {
            auto queues = realQueues();
            PulseAudioBackend::Options sound;
            sound.server = pulse.address();
            auto backend = std::make_shared<PulseAudioBackend>(sound);
            SIPClient::Environment sip;
            sip.queues = queues;
            sip.mainThread = std::move(handoff);
            sip.makeAudio = [queues, backend] { return AudioIO::create({queues, backend}); };
            // The events as the controller gets them, in its order.
            client = SIPClient::create(
                [this, handler](const SIPEvent& event) {
                    events.push_back(event);
                    handler(event);
                },
                std::move(sip));
            return client;
        };
        environment.savePassword = [this](const QString& password) {
            keyring = password;
            return true;
        };
        DBusCallNotifier::Options notifierOptions;
        notifierOptions.applicationActive = [] { return false; };
        environment.notifier = std::make_unique<DBusCallNotifier>(QDBusConnection::sessionBus(), notifierOptions);
        environment.wakeMonitor = std::make_unique<FakeWakeMonitor>();
        environment.networkMonitor = std::make_unique<FakeNetworkPathMonitor>();
        environment.microphone = std::make_unique<LinuxMicrophoneAccess>();
        environment.windows = std::make_unique<FakeWindowActivation>();
        environment.phoneHandoff = std::make_unique<FakePhoneHandoff>();
        environment.inputMute = std::make_unique<FakeInputMute>();
        environment.headsetMute = std::make_unique<FakeHeadsetMuteMonitor>();
        auto clips = std::make_shared<PulseClipPlayer>(PulseClipPlayer::Options{.server = pulse.address()});
        RingtonePlayer::Environment ring;
        ring.clips = clips;
        environment.ringer = std::make_unique<RingtonePlayer>(std::move(ring));
        environment.knock = std::make_unique<SystemSound>(QStringLiteral("Tink"), SystemSound::Environment{.clips = clips});
        environment.transcriber = std::make_unique<Transcriber>(Transcriber::Options{speech.factory(), MainThreadQueue::instance(), 90s});
        phone = std::make_unique<PhoneController>(std::move(environment));
        phone->setStore(store.get());
        return *phone;
    }

    PhoneStore& makeStore()
    {
        if (store)
            return *store;
        PhoneStore::Environment environment;
        environment.passwords.load = [this] { return keyring; };
        environment.passwords.save = [this](const QString& password) { keyring = password; };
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
        account.port = routerPort;
        return account;
    }

    // Connects and waits for the first REGISTER, which tells the client's port.
    std::uint16_t connectForCallers()
    {
        phone->connect();
        std::uint16_t port = 0;
        processEventsUntil(
            [&] {
                static const std::regex contact("\nContact: <sip:[^@]*@127\\.0\\.0\\.1:([0-9]+)>");
                for (const SIPLogEntry& entry : client->logEntries()) {
                    std::smatch match;
                    if (entry.outgoing && std::regex_search(entry.text, match, contact))
                        port = std::uint16_t(std::stoi(match[1]));
                }
                return port != 0;
            },
            5s);
        return port;
    }

    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
    {
        return processEventsUntil(done, limit);
    }

    int notified(const QString& summary) const
    {
        int count = 0;
        for (const auto& n : notifications.notified)
            count += n.summary == summary ? 1 : 0;
        return count;
    }

    template <typename Case>
    std::ptrdiff_t firstIndex() const
    {
        auto it = std::find_if(events.begin(), events.end(), [](const SIPEvent& e) { return e.as<Case>() != nullptr; });
        return it == events.end() ? -1 : it - events.begin();
    }

    test::XdgSandbox xdg;
    test::TempDir temporary{"rz-controller-peers"};
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    PulseAudioServer pulse{{"module-null-sink sink_name=speaker", "module-null-source source_name=microphone"}};
    FakeNotificationServer notifications;
    FakeSpeechRecognizer speech;
    QString keyring;
    const std::uint16_t routerPort = test::freeUdpPort();
    std::shared_ptr<SIPClient> client;
    std::vector<SIPEvent> events;
    std::unique_ptr<PhoneStore> store;
    std::unique_ptr<PhoneController> phone;
};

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
    EXPECT_EQ(c.registration(), RegistrationStatus::registering());
    ASSERT_TRUE(waitFor([&] { return c.registration() == RegistrationStatus::registered(); }))
        << c.registrationMessage().toStdString();
    EXPECT_TRUE(c.passwordStored());
    const QString log = c.sipLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("→ Computer sendet: REGISTER")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret"))) << "the password reached the log";
    EXPECT_FALSE(log.contains(QStringLiteral("response="))) << "a digest answer reached the log";

    account.password = QStringLiteral("falsch");
    store->setAccount(account);
    c.connect();
    ASSERT_TRUE(waitFor([&] { return c.registration().state() == RegistrationStatus::State::failed; }));
    EXPECT_EQ(c.registration(), RegistrationStatus::failed("Benutzername oder Passwort falsch."));
    EXPECT_EQ(c.reconnectDelay(), 30) << "a wrong password counted as a failure to retry";
    EXPECT_FALSE(PhoneControllerTestPeer(c).reconnectPending()) << "a wrong password is tried again";
}

TEST_F(ControllerWithPeers, ACallerWhoGivesUpLeavesOneMissedRowAndOneNotification)
{
    PhoneController& c = start(callerAccount());
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    SippScenario sipp("caller-gives-up.xml", {{"@RING@", "1500"}}, 1, SippScenario::Caller{routerPort, port});
    ASSERT_TRUE(sipp.started());
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << sipp.log();
    EXPECT_EQ(c.currentName(), std::optional<QString>(QStringLiteral("Dora")));
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << sipp.log();
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
    ASSERT_TRUE(waitFor([&] { return notified(QStringLiteral("Verpasster Anruf")) > 0; }));
    processEventsUntil([] { return false; }, 300ms);

    ASSERT_EQ(store->calls().size(), 1);
    const CallRecord& row = store->calls().front();
    EXPECT_EQ(row.number, QStringLiteral("0307771"));
    EXPECT_EQ(row.direction, CallDirection::missed);
    EXPECT_EQ(row.duration, 0);
    EXPECT_EQ(c.state(), PhoneCallState::idle());
    EXPECT_EQ(notified(QStringLiteral("Verpasster Anruf")), 1);
    EXPECT_EQ(notified(QStringLiteral("Dora")), 1) << "the ringing call's notification";
    EXPECT_TRUE(notifications.onScreen.size() == 1) << "the incoming-call notification stayed";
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
    EXPECT_EQ(c.state().kind(), PhoneCallState::Kind::connected);
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << sipp.log();
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();

    const CallRecord& row = store->calls().front();
    EXPECT_EQ(row.direction, CallDirection::incoming);
    EXPECT_GT(row.duration, 2.5);
    EXPECT_LT(row.duration, 6);
    EXPECT_EQ(row.note, std::nullopt);
    EXPECT_EQ(c.state(), PhoneCallState::idle());
    EXPECT_EQ(notified(QStringLiteral("Verpasster Anruf")), 0);
}

TEST_F(ControllerWithPeers, ASecondCallerKnocksAndGivesUp)
{
    test::TempDir files("rz-sipp-caller");
    PhoneController& c = start(callerAccount());
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    SippScenario first("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "4000"}, {"@SPEAK@", "500"}},
                       1, SippScenario::Caller{routerPort, port});
    ASSERT_TRUE(waitFor([&] { return c.state().kind() == PhoneCallState::Kind::ringing; })) << first.log();
    c.answer();
    const std::uint16_t secondPort = test::freeUdpPort();
    SippScenario second("caller-gives-up.xml", {{"@RING@", "1500"}}, 1, SippScenario::Caller{secondPort, port});
    ASSERT_TRUE(waitFor([&] { return c.waitingCaller().has_value(); })) << second.log();
    EXPECT_EQ(c.waitingCaller()->name, std::optional<QString>(QStringLiteral("Dora")));
    ASSERT_TRUE(waitFor([&] { return !store->calls().isEmpty(); })) << second.log();
    EXPECT_EQ(second.finish(), 0) << second.log();

    EXPECT_TRUE(waitFor([&] { return notified(QStringLiteral("Anklopfen: Dora")) == 1; }));
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().note, std::optional<QString>(QStringLiteral("Angeklopft – nicht angenommen")));
    EXPECT_EQ(store->calls().front().number, QStringLiteral("0307771"));
    EXPECT_FALSE(c.waitingCaller());
    EXPECT_EQ(c.state().kind(), PhoneCallState::Kind::connected) << "the first call went on";
    ASSERT_TRUE(waitFor([&] { return store->calls().size() == 2; })) << first.log();
    EXPECT_EQ(first.finish(), 0) << first.log();
}

TEST_F(ControllerWithPeers, WithoutCallWaitingASecondCallerHearsTheBusyAnnouncementAndLeavesAMessage)
{
    test::TempDir files("rz-sipp-caller");
    PhoneStore& s = makeStore();
    const auto greetingFile = temporary.path() / "besetzt.wav";
    TelephoneAudio::writeWAV(TelephoneAudio::tone(600, 0.5, 0.3), greetingFile);
    const Greeting greeting = s.addGreeting(QString::fromStdString(greetingFile.string()), QStringLiteral("Besetzt"),
                                            Greeting::Source::imported, std::nullopt, false);
    AnnouncementSettings settings = s.announcementSettings();
    settings.busy = AnnouncementRule{true, greeting.id, AnnouncementAction::record};
    settings.beepBeforeRecording = false;
    s.setAnnouncementSettings(settings);

    PhoneController& c = start(callerAccount());
    c.setCallWaitingEnabled(false);
    const std::uint16_t port = connectForCallers();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(client->busyPlan()) << "the busy rule did not reach the client";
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
    EXPECT_GT(store->voiceMessages().front().duration, 1.5);
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().note, std::optional<QString>(QStringLiteral("Während eines Gesprächs – Ansage abgespielt")));
    EXPECT_TRUE(waitFor([&] { return notified(QStringLiteral("Anruf während deines Gesprächs")) == 1; }));

    ASSERT_TRUE(waitFor([&] { return store->calls().size() == 2; })) << first.log();
    const auto recorded = firstIndex<SIPEvent::VoicemailRecorded>();
    ASSERT_NE(recorded, -1);
    EXPECT_LT(recorded, firstIndex<SIPEvent::BusyCallHandled>());
    EXPECT_LT(recorded, firstIndex<SIPEvent::CallEnded>()) << "the message came after the call ended";
    EXPECT_EQ(store->calls().front().direction, CallDirection::incoming);
}

} // namespace
} // namespace rz
