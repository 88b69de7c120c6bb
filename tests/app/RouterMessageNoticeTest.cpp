// A message on the router's answering machine reaches the user as the program joins the
// parts: the router sync (against our own TR-064 router on 127.0.0.1) finds it, hands it to
// the real phone controller through PhoneControllerLink, and the controller's call notifier
// shows it on a fake notification server of a session bus of the test's own
// (dbus-run-session). The link also gives the sync the router's address: the controller's
// registrar, since no address is typed in.
#include "app/PhoneControllerLink.h"
#include "calls/PhoneController.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/FakeClipPlayer.h"
#include "platform/desktop/DBusCallNotifier.h"
#include "platform/desktop/FakeHeadsetMuteMonitor.h"
#include "platform/desktop/FakeInputMute.h"
#include "platform/desktop/FakeMicrophoneAccess.h"
#include "platform/desktop/FakeNetworkPathMonitor.h"
#include "platform/desktop/FakePhoneHandoff.h"
#include "platform/desktop/FakeWakeMonitor.h"
#include "platform/desktop/FakeWindowActivation.h"
#include "platform/desktop/MainThreadQueue.h"
#include "platform/speech/FakeSpeechRecognizer.h"
#include "router/RouterSyncFixture.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "sounds/Transcriber.h"

#include "../platform/desktop/FakeNotificationServer.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace rz {
namespace router_message_notice_test {

using namespace std::chrono_literals;
using test::RouterDocuments;
using Message = RouterDocuments::Message;

// Builds a real PhoneController on top of the router sync fixture, with fakes for sound, windows,
// network and microphone. The path under test runs from the served message list through sync, link
// and controller to DBusCallNotifier, and ends in the list of received notifications that the
// tests read.
class RouterMessageNotice : public test::RouterSyncTest {
protected:
    void SetUp() override
    {
        // The notification server has to be on the bus before the controller can send anything to
        // it. An empty bus address makes this fail, hence the hint about dbus-run-session.
        ASSERT_TRUE(notifications.start(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"))) << "run inside dbus-run-session";
        // With the host left empty, the sync has to ask the link for an address, which is what the
        // test checks first.
        preferences->setString(QStringLiteral("fritzHost"), QString());
        // The phone book and the call list are switched off, so the sync rounds here are about the
        // answering machine.
        preferences->setBool(QStringLiteral("fritzPhonebook"), false);
        preferences->setBool(QStringLiteral("fritzCallList"), false);

        SIPAccount account;
        account.username = QStringLiteral("620");
        account.password = QStringLiteral("sip-geheim");
        // The registrar doubles as the router's address, so it has to name the host on which the
        // test router listens.
        account.registrar = QStringLiteral("127.0.0.1");
        store().setAccount(account);

        PhoneController::Environment environment;
        environment.preferences = preferences.get();
        environment.mainQueue = MainThreadQueue::instance();
        environment.makeSIPClient = [](SIPClient::Handler handler, MainThreadHandoff handoff) {
            SIPClient::Environment sip;
            sip.mainThread = std::move(handoff);
            return SIPClient::create(std::move(handler), std::move(sip));
        };
        // Reports success without storing the password anywhere.
        environment.savePassword = [](const QString&) { return true; };
        DBusCallNotifier::Options notifierOptions;
        // The notifier is told that the application is not in front, as when the user is working
        // in another window.
        notifierOptions.applicationActive = [] { return false; };
        environment.notifier = std::make_unique<DBusCallNotifier>(QDBusConnection::sessionBus(), notifierOptions);
        environment.wakeMonitor = std::make_unique<FakeWakeMonitor>();
        environment.networkMonitor = std::make_unique<FakeNetworkPathMonitor>();
        environment.microphone = std::make_unique<FakeMicrophoneAccess>(MicrophoneAccess::Status::authorized);
        environment.windows = std::make_unique<FakeWindowActivation>();
        environment.phoneHandoff = std::make_unique<FakePhoneHandoff>();
        environment.inputMute = std::make_unique<FakeInputMute>();
        environment.headsetMute = std::make_unique<FakeHeadsetMuteMonitor>();
        RingtonePlayer::Environment ring;
        // The ringer and the knock share one clip player, which the fixture keeps alive too.
        ring.clips = clips;
        environment.ringer = std::make_unique<RingtonePlayer>(std::move(ring));
        environment.knock = std::make_unique<SystemSound>(QStringLiteral("Tink"), SystemSound::Environment{.clips = clips});
        environment.transcriber = std::make_unique<Transcriber>(Transcriber::Options{speech.factory(), MainThreadQueue::instance(), 90s});
        environment.audioBackend = FakeAudioBackend::withDevices();
        controller = std::make_unique<PhoneController>(std::move(environment));
        controller->setStore(&store());
        // The link keeps working on this controller by reference, so it is created after it and
        // has to be dropped before it.
        link = std::make_unique<PhoneControllerLink>(*controller);
    }

    void TearDown() override
    {
        // Goes from user to used: the sync was given a raw pointer to the link, and the link
        // refers to the controller. Dropping them in another order would leave a pointer to a
        // destroyed object. settle() then runs once all three are gone.
        sync.reset();
        link.reset();
        controller.reset();
        settle();
    }

    void serveMachine(const QList<Message>& messages)
    {
        // One answering machine with index 0, named "Büro", and one message list for it. The name
        // turns up again in the notification's title.
        serveMessages({{0, QStringLiteral("Büro")}}, {RouterDocuments::messageList(messages)});
    }

    QList<test::FakeNotificationServer::Notification> messageNotices() const
    {
        QList<test::FakeNotificationServer::Notification> found;
        for (const auto& n : notifications.notified) {
            // Counts by the start of the title, because the machine's name follows in brackets and
            // other notifications may arrive at the same server.
            if (n.summary.startsWith(QStringLiteral("Neue Nachricht")))
                found.append(n);
        }
        return found;
    }

    test::FakeNotificationServer notifications;
    std::shared_ptr<FakeClipPlayer> clips = std::make_shared<FakeClipPlayer>();
    // Declared before the controller, so it is destroyed after it; the controller's transcriber
    // got its factory from this object.
    FakeSpeechRecognizer speech;
    std::unique_ptr<PhoneController> controller;
    std::unique_ptr<PhoneControllerLink> link;
};

TEST_F(RouterMessageNotice, ANewMessageOnTheRouterBecomesOneNotificationUnlessTheyAreOff)
{
    Contact erika;
    erika.firstName = QStringLiteral("Erika");
    erika.lastName = QStringLiteral("Muster");
    // Written in the international form, while the router reports 030 3333. The name in the
    // notification shows that both forms are matched as the same number.
    erika.phone = QStringLiteral("+49 30 3333");
    store().setContacts({erika});
    const QString path = QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.000");

    // The first look only learns what is there.
    serveMachine({{0, QStringLiteral("030 1111"), QString(), QStringLiteral("12.03.24 09:00"), true, path}});
    start();
    sync->attach(&store(), link.get());
    ASSERT_EQ(sync->effectiveHost(), QStringLiteral("127.0.0.1")) << "the router's address did not come from the registrar";
    ASSERT_TRUE(waitForSync());
    ASSERT_FALSE(sync->hasLastError()) << sync->lastErrorText().toStdString();
    // Lets queued work finish first, so that a notification still on its way would be seen by the
    // check for none.
    settle();
    EXPECT_TRUE(messageNotices().isEmpty());

    // The first message is served again unchanged and one with index 1 is added, so only the added
    // one may be announced.
    serveMachine({{0, QStringLiteral("030 1111"), QString(), QStringLiteral("12.03.24 09:00"), true, path},
                  {1, QStringLiteral("030 3333"), QString(), QStringLiteral("14.03.24 08:00"), true, path}});
    ASSERT_TRUE(syncNow());
    // Waits for the first notification and then settles, so that a wrong second one has time to
    // arrive before the count is checked.
    ASSERT_TRUE(until([&] { return !messageNotices().isEmpty(); }));
    settle();
    ASSERT_EQ(messageNotices().size(), 1);
    const auto& shown = messageNotices().front();
    EXPECT_EQ(shown.summary, QStringLiteral("Neue Nachricht (Büro)"));
    EXPECT_EQ(shown.body, QStringLiteral("Erika Muster hat auf den FRITZ!Box-Anrufbeantworter gesprochen."));

    // Nothing new: nothing shown. With notifications off a new message stays quiet.
    ASSERT_TRUE(syncNow());
    controller->setNotificationsEnabled(false);
    serveMachine({{0, QStringLiteral("030 1111"), QString(), QStringLiteral("12.03.24 09:00"), true, path},
                  {1, QStringLiteral("030 3333"), QString(), QStringLiteral("14.03.24 08:00"), true, path},
                  {2, QStringLiteral("030 4444"), QString(), QStringLiteral("14.03.24 09:00"), true, path}});
    // The sync itself still has to succeed; the switch concerns what is shown, not what is
    // fetched.
    ASSERT_TRUE(syncNow());
    settle();
    EXPECT_EQ(messageNotices().size(), 1);
    // All three messages count as new in the store although only one was announced: the first was
    // there at the first look and the third came with notifications off.
    EXPECT_EQ(store().boxNewMessageCount(), 3);
}

} // namespace router_message_notice_test
} // namespace rz
