/*
 * Builds a PhoneController over fake platform layers and one virtual clock, so that a test can
 * script calls without waiting for real time. start() fills the environment, keeps raw pointers to
 * the fakes it hands over, and catches the SIP handler and hand-off when the controller asks for
 * its client; send() then pushes events through that pair. attachStore() works before or after
 * start(), since whichever comes second joins the two. registerAt() and send() need start() first.
 * Results come back through queues that move only when the test drives them, hence the many
 * settle() calls.
 */
#include "ControllerFixture.h"

#include "media/audio/AudioIO.h"
#include "media/net/NetUtil.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/engine/Random.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/RingtoneSynth.h"
#include "sounds/SystemSound.h"
#include "sounds/Transcriber.h"

#include <QCoreApplication>

namespace rz::test {

using namespace std::chrono_literals;

namespace {

// A tenth of a second of a quiet tone, the same for every ringtone: the tests ask whether
// and how the computer rings, not how it sounds.
std::optional<RingtonePlayer::WAVData> shortRing(Ringtone)
{
    return RingtoneSynth::makeWAV(RingtoneSynth::Buffer(2205, 0.1f));
}

} // namespace

// The XDG sandbox is declared before the preferences and so is constructed first; the path
// computed here depends on that order.
ControllerFixture::ControllerFixture()
    : preferences(std::make_unique<Preferences>(Preferences::domainPath(Preferences::standardDomain())))
{
}

QString ControllerFixture::themeFolder() const
{
    const auto folder = temporary.path() / "themes";
    const auto sounds = folder / "sounds" / "freedesktop" / "stereo";
    // start() asks for this folder each time, so the sound is written on the first call and found
    // again afterwards.
    if (!std::filesystem::exists(sounds / "message-new-instant.wav")) {
        std::filesystem::create_directories(sounds);
        TelephoneAudio::writeWAV(TelephoneAudio::tone(1200, 0.1, 0.3), sounds / "message-new-instant.wav");
    }
    return QString::fromStdString(folder.string());
}

ControllerFixture::~ControllerFixture()
{
    // The controller holds a plain pointer to the store, so it has to go first. The last settle()
    // runs what both left in the queues while the clock and the fakes still exist.
    controller.reset();
    store.reset();
    settle();
}

TimePoint ControllerFixture::origin()
{
    return TimePoint::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(10, 0)));
}

TimePoint ControllerFixture::calendarNow() const
{
    // Only the distance from the fixture's first clock reading counts: 90 virtual seconds after
    // construction this gives 10:01:30.
    return origin() + std::chrono::duration<double>(time->now() - virtualStart_).count();
}

PhoneController& ControllerFixture::start(bool showcase)
{
    // Handler and hand-off are cleared along with the old controller, so that a later send()
    // cannot reach it and has the new one make its client instead. The store stays and is attached
    // again below.
    controller.reset();
    client.reset();
    handler = {};
    handoff = {};
    settle();

    PhoneController::Environment environment;
    environment.preferences = preferences.get();
    environment.showcase = showcase;
    environment.mainQueue = mainQueue;
    environment.now = [this] { return calendarNow(); };
    environment.makeSIPClient = [this](SIPClient::Handler h, MainThreadHandoff off) {
        // Copies are kept here because the originals are moved into the client further down.
        handler = h;
        handoff = off;
        SIPClient::Environment sip;
        sip.mainThread = std::move(off);
        sip.queues = time;
        // A fixed seed gives the client the same random sequence in every run.
        sip.random = std::make_shared<SeededRandom>(11);
        // Without callAudio neither branch runs and makeAudio keeps its default.
        if (callAudio && makeCallAudio)
            sip.makeAudio = makeCallAudio;
        else if (callAudio)
            sip.makeAudio = [this] { return AudioIO::create({time, sound}); };
        client = SIPClient::create(std::move(h), std::move(sip));
        return client;
    };
    environment.savePassword = [this](const QString& password) {
        ++keyring.saves;
        // The attempt is already counted when the keyring fails, and the stored password stays as
        // it was.
        if (!keyring.works)
            return false;
        keyring.stored = password;
        return !password.isEmpty();
    };

    auto notifierFake = std::make_unique<FakeCallNotifier>();
    // The plain pointer is taken before ownership moves into the environment; the same holds for
    // each fake below. A new start() replaces them all.
    notifier = notifierFake.get();
    environment.notifier = std::move(notifierFake);
    auto wakeFake = std::make_unique<FakeWakeMonitor>();
    wake = wakeFake.get();
    environment.wakeMonitor = std::move(wakeFake);
    auto networkFake = std::make_unique<FakeNetworkPathMonitor>();
    network = networkFake.get();
    environment.networkMonitor = std::move(networkFake);
    // The permission is read at this point, so a test has to set microphoneStatus before start().
    auto microphoneFake = std::make_unique<FakeMicrophoneAccess>(microphoneStatus);
    microphone = microphoneFake.get();
    environment.microphone = std::move(microphoneFake);
    auto windowsFake = std::make_unique<FakeWindowActivation>();
    windows = windowsFake.get();
    environment.windows = std::move(windowsFake);

    // Background work runs at once; its result comes back through the main queue.
    BackgroundWork atOnce = [](std::function<void()> job) { job(); };
    environment.ringer = std::make_unique<RingtonePlayer>(RingtonePlayer::Environment{
        .clips = clips,
        .render =
            [this](Ringtone tone) {
                ++renders[tone];
                return shortRing(tone);
            },
        .background = atOnce,
        .mainQueue = mainQueue,
        .soundDataFolders = {},
    });
    environment.knock = std::make_unique<SystemSound>(
        QStringLiteral("Tink"),
        SystemSound::Environment{.clips = clips, .background = atOnce, .mainQueue = mainQueue, .dataFolders = {themeFolder()}});
    environment.transcriber = std::make_unique<Transcriber>(Transcriber::Options{speech.factory(), mainQueue, 90s});
    environment.makeShowcasePassword = [this] { return showcasePassword; };
    auto handoffFake = std::make_unique<FakePhoneHandoff>();
    handoffs = handoffFake.get();
    environment.phoneHandoff = std::move(handoffFake);
    auto inputMuteFake = std::make_unique<FakeInputMute>();
    inputMute = inputMuteFake.get();
    environment.inputMute = std::move(inputMuteFake);
    auto headsetFake = std::make_unique<FakeHeadsetMuteMonitor>();
    headset = headsetFake.get();
    environment.headsetMute = std::move(headsetFake);
    environment.audioBackend = sound;
    environment.audioQueues = time;
    if (adjustEnvironment)
        adjustEnvironment(environment);

    controller = std::make_unique<PhoneController>(std::move(environment));
    controller->setOpenMainWindow([this] { ++openMainWindowCalls; });
    if (store)
        controller->setStore(store.get());
    settle();
    return *controller;
}

PhoneStore& ControllerFixture::attachStore(bool showcase)
{
    PhoneStore::Environment environment;
    environment.passwords.load = [this, showcase] { return showcase ? QString() : keyring.stored; };
    environment.passwords.save = [this, showcase](const QString& password) {
        if (showcase)
            return Keychain::SaveResult{};
        if (!keyring.works)
            return Keychain::SaveResult{false, QStringLiteral("Das SIP-Passwort konnte nicht im Schlüsselbund gespeichert werden – "
                                                              "Kein Schlüsselbund verfügbar.")};
        // An empty password clears the stored one and reports false without a message; a keyring
        // that fails reports a message and keeps the old password.
        keyring.stored = password;
        return Keychain::SaveResult{!password.isEmpty(), {}};
    };
    environment.directory = xdg.dataFolder();
    environment.preferences = preferences.get();
    environment.now = [this] { return calendarNow(); };
    environment.temporaryFolder = QString::fromStdString(temporary.path().string());
    store = std::make_unique<PhoneStore>(std::move(environment));
    if (controller)
        controller->setStore(store.get());
    settle();
    return *store;
}

void ControllerFixture::setAccount(const SIPAccount& account)
{
    if (!store)
        attachStore();
    store->setAccount(account);
    settle();
}

std::optional<SIPTestPeer::Received> ControllerFixture::nextAt(SIPTestPeer& router, std::chrono::milliseconds limit)
{
    time->runUntil(
        [&] {
            // Settling before each poll lets a request that still waits in a queue go out before
            // the router looks for it.
            settle();
            return router.poll();
        },
        Duration::zero(), limit);
    settle();
    return router.take();
}

bool ControllerFixture::registerAt(SIPTestPeer& router)
{
    SIPAccount account;
    account.username = QStringLiteral("620");
    account.password = QStringLiteral("geheim");
    account.registrar = QString::fromStdString(NetUtil::ipString(router.address()));
    account.port = router.port();
    setAccount(account);
    controller->connect();
    std::optional<SIPTestPeer::Received> request = nextAt(router);
    if (!request)
        return false;
    // The first REGISTER is accepted at once, without a challenge for credentials, so one request
    // and one answer complete the registration.
    router.respond(request->message, 200, "OK", {"Expires: 3600"}, request->from);
    time->runUntil(
        [&] {
            settle();
            return controller->registration().state() == RegistrationStatus::State::registered;
        },
        Duration::zero(), std::chrono::seconds(2));
    // The wait above also ends at its limit, so the state is read again rather than taken as
    // reached.
    return controller->registration().state() == RegistrationStatus::State::registered;
}

void ControllerFixture::send(const SIPEvent& event)
{
    // The hand-off exists only once makeSIPClient has run; asking for the client brings that
    // about.
    if (!handoff)
        controller->sip();
    // Handler and event are copied into the job, which stays valid if it runs after the members
    // have changed.
    handoff([h = handler, event] { h(event); });
    settle();
}

void ControllerFixture::send(const std::vector<SIPEvent>& events)
{
    for (const SIPEvent& event : events)
        send(event);
}

void ControllerFixture::settle()
{
    // Due work can post Qt events and those can queue more work. Three rounds carry such a chain
    // through; a longer one leaves its rest for the next call.
    for (int round = 0; round < 3; ++round) {
        time->runDue();
        QCoreApplication::sendPostedEvents();
    }
}

void ControllerFixture::advance(std::chrono::duration<double> span)
{
    time->advance(std::chrono::duration_cast<Duration>(span));
    // Moving the clock does not deliver posted Qt events, so they are run here.
    settle();
}

bool ControllerFixture::ringing() const
{
    for (const FakeClipPlayer::Clip& clip : clips->sounding()) {
        if (clip.loop)
            return true;
    }
    return false;
}

} // namespace rz::test
