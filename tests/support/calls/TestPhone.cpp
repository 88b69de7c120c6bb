/*
 * Builds a PhoneController from in-memory fakes and one virtual clock, which drives the main
 * queue, the SIP client's queues and, unless real sound is asked for, the audio queues. The
 * constructor fills an Environment piece by piece, keeps raw pointers to the fakes a test wants to
 * reach, moves the whole into the controller and settles once. From then on a test passes virtual
 * time with advance() and runs what is already due with settle().
 */
#include "support/calls/TestPhone.h"

#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/FakeClipPlayer.h"
#include "platform/desktop/FakeHeadsetMuteMonitor.h"
#include "platform/desktop/FakeInputMute.h"
#include "platform/desktop/FakePhoneHandoff.h"
#include "platform/desktop/FakeCallNotifier.h"
#include "platform/desktop/FakeMicrophoneAccess.h"
#include "platform/desktop/FakeNetworkPathMonitor.h"
#include "platform/desktop/FakeWakeMonitor.h"
#include "platform/desktop/FakeWindowActivation.h"
#include "platform/engine/Random.h"
#include "platform/speech/FakeSpeechRecognizer.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/RingtoneSynth.h"
#include "sounds/SystemSound.h"
#include "sounds/Transcriber.h"

#include <QCoreApplication>

namespace rz::test {

using namespace std::chrono_literals;

TestPhone::TestPhone(Preferences& preferences, std::function<TimePoint()> now, bool realSound)
    : clips_(std::make_shared<FakeClipPlayer>())
    , speech_(std::make_unique<FakeSpeechRecognizer>())
{
    PhoneController::Environment environment;
    environment.preferences = &preferences;
    environment.mainQueue = mainQueue_;
    environment.now = std::move(now);
    // The lambda captures this, so the phone must stay at its address while the controller can
    // still make clients. The fixed seed lets a test meet the same random sequence in every run.
    environment.makeSIPClient = [this](SIPClient::Handler handler, MainThreadHandoff handoff) {
        SIPClient::Environment sip;
        sip.mainThread = std::move(handoff);
        sip.queues = time_;
        sip.random = std::make_shared<SeededRandom>(29);
        return SIPClient::create(std::move(handler), std::move(sip));
    };
    // A keychain that keeps nothing, unless the test says it works.
    environment.savePassword = [this](const QString& password) { return keychainWorks_ && !password.isEmpty(); };
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The same
    // holds for the microphone and the windows below.
    auto notifier = std::make_unique<FakeCallNotifier>();
    notifier_ = notifier.get();
    environment.notifier = std::move(notifier);
    environment.wakeMonitor = std::make_unique<FakeWakeMonitor>();
    environment.networkMonitor = std::make_unique<FakeNetworkPathMonitor>();
    auto microphone = std::make_unique<FakeMicrophoneAccess>(MicrophoneAccess::Status::authorized);
    microphone_ = microphone.get();
    environment.microphone = std::move(microphone);
    auto windows = std::make_unique<FakeWindowActivation>();
    windows_ = windows.get();
    environment.windows = std::move(windows);
    // Runs the job on the calling thread before returning, so rendering and loading need no real
    // thread and no waiting.
    BackgroundWork atOnce = [](std::function<void()> job) { job(); };
    environment.ringer = std::make_unique<RingtonePlayer>(RingtonePlayer::Environment{
        .clips = clips_,
        .render = [](Ringtone) { return RingtoneSynth::makeWAV(RingtoneSynth::Buffer(2205, 0.1f)); },
        .background = atOnce,
        .mainQueue = mainQueue_,
        .soundDataFolders = {},
    });
    environment.knock = std::make_unique<SystemSound>(
        QStringLiteral("Tink"), SystemSound::Environment{.clips = clips_, .background = atOnce, .mainQueue = mainQueue_, .dataFolders = {}});
    environment.transcriber = std::make_unique<Transcriber>(Transcriber::Options{speech_->factory(), mainQueue_, 90s});
    environment.makeShowcasePassword = [] { return QStringLiteral("abcdefghijk"); };
    // No program takes telephone links; the devices are a microphone and speakers in memory.
    environment.phoneHandoff = std::make_unique<FakePhoneHandoff>(PhoneHandoff::Result::noHandler);
    environment.inputMute = std::make_unique<FakeInputMute>();
    environment.headsetMute = std::make_unique<FakeHeadsetMuteMonitor>();
    // With real sound both fields keep the defaults of the Environment.
    if (!realSound) {
        environment.audioBackend = FakeAudioBackend::withDevices();
        environment.audioQueues = time_;
    }
    controller_ = std::make_unique<PhoneController>(std::move(environment));
    settle();
}

TestPhone::~TestPhone()
{
    // The controller goes first, while the queues, the clips and the speech fake it was given
    // still exist; settle() then runs what its end left due.
    controller_.reset();
    settle();
}

void TestPhone::settle()
{
    // Virtual queues and Qt events can feed each other, so the two take turns. An event delivered
    // in round one may queue work for round two, whose own events are still delivered there; a
    // chain longer than three rounds waits for the next call.
    for (int round = 0; round < 3; ++round) {
        time_->runDue();
        QCoreApplication::sendPostedEvents();
    }
}

void TestPhone::advance(std::chrono::milliseconds span)
{
    time_->advance(std::chrono::duration_cast<Duration>(span));
    settle();
}

} // namespace rz::test
