#pragma once

#include "calls/PhoneController.h"
#include "support/calls/PhoneControllerTestPeer.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/FakeClipPlayer.h"
#include "platform/desktop/FakeCallNotifier.h"
#include "platform/desktop/FakeHeadsetMuteMonitor.h"
#include "platform/desktop/FakeInputMute.h"
#include "platform/desktop/FakeMicrophoneAccess.h"
#include "platform/desktop/FakeNetworkPathMonitor.h"
#include "platform/desktop/FakePhoneHandoff.h"
#include "platform/desktop/FakeWakeMonitor.h"
#include "platform/desktop/FakeWindowActivation.h"
#include "platform/desktop/Preferences.h"
#include "platform/engine/VirtualTime.h"
#include "platform/speech/FakeSpeechRecognizer.h"
#include "store/PhoneStore.h"
#include "../sip/SIPTestPeer.h"
#include "support/TempDir.h"
#include "support/qt/XdgSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace rz::test {

// The keychain in memory: what it holds, whether the controller's writes work, and how
// often the controller wrote (the store writes a changed password on its own).
struct FakeKeyring {
    QString stored;
    bool works = true;
    int saves = 0;
};

// A phone controller as the application makes it, but on temporary XDG folders with its own
// preference file, in virtual time (the test thread plays the main thread), with the
// in-memory platform layers, clip player and speech recogniser, and with a real SIP client
// whose queue runs on the same virtual clock. The calendar clock moves with the virtual one.
//
// Events reach the controller the way the SIP client's do: through the hand-off the
// controller gave the client (send). The real client sends nothing until asked to register.
class ControllerFixture : public ::testing::Test {
public:
    ControllerFixture();
    ~ControllerFixture() override;

    // A new controller on the fixture's preference file (ending the one before).
    PhoneController& start(bool showcase = false);
    // A store on the same folders, preference file, keychain and clock, attached to the
    // controller. In the presentation mode its keychain, like the real one, keeps nothing.
    PhoneStore& attachStore(bool showcase = false);
    // The account, as the settings page stores it (attaching a store first when needed).
    void setAccount(const SIPAccount& account);

    // Registers the controller at the scripted router (a complete account pointing at it,
    // connect(), the REGISTER answered); false when the line did not come up.
    bool registerAt(SIPTestPeer& router);
    // The next request that reaches the router within `limit` of virtual time.
    std::optional<SIPTestPeer::Received> nextAt(SIPTestPeer& router, std::chrono::milliseconds limit = std::chrono::seconds(2));

    // Delivers an event as the SIP client would, and runs what is due.
    void send(const SIPEvent& event);
    void send(const std::vector<SIPEvent>& events);
    // Runs what is due now, also work that Qt queued (ringtone renders).
    void settle();
    // Moves the virtual clock, running everything due on the way.
    void advance(std::chrono::duration<double> span);

    // The calendar moment of the virtual clock.
    TimePoint calendarNow() const;
    // The moment the fixture starts at: 14 March 2024, 10:00 local time.
    static TimePoint origin();

    // The ringtone clips sounding now.
    std::vector<FakeClipPlayer::Clip> sounding() const { return clips->sounding(); }
    // Whether the computer rings (a looped ringtone sounds).
    bool ringing() const;

    PhoneController& phone() { return *controller; }
    // A sound theme with the knocking sound of a waiting call.
    QString themeFolder() const;

    XdgSandbox xdg;
    TempDir temporary{"rz-controller-tmp"};
    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<SerialQueue> mainQueue = time->makeQueue("reziziriza.main");
    std::unique_ptr<Preferences> preferences;
    FakeKeyring keyring;
    std::shared_ptr<FakeClipPlayer> clips = std::make_shared<FakeClipPlayer>();
    FakeSpeechRecognizer speech;
    // How often each ringtone was rendered.
    std::map<Ringtone, int> renders;

    // The fakes the controller owns; valid while it lives.
    FakeCallNotifier* notifier = nullptr;
    FakeWakeMonitor* wake = nullptr;
    FakeNetworkPathMonitor* network = nullptr;
    FakeMicrophoneAccess* microphone = nullptr;
    FakeWindowActivation* windows = nullptr;
    FakePhoneHandoff* handoffs = nullptr;
    FakeInputMute* inputMute = nullptr;
    FakeHeadsetMuteMonitor* headset = nullptr;
    // The sound server of the device lists and the tests, in memory; with `callAudio` the SIP
    // client's engine runs on it too (on the virtual clock).
    std::shared_ptr<FakeAudioBackend> sound = FakeAudioBackend::withDevices();
    bool callAudio = false;
    // With `callAudio`, the call engine from here instead (e.g. on a private PulseAudio).
    std::function<std::shared_ptr<AudioIO>()> makeCallAudio;
    // Replaces layers of the environment (a real sound server, the headset's switch on it)
    // just before the controller is made; the fakes it replaces are gone then.
    std::function<void(PhoneController::Environment&)> adjustEnvironment;
    // The presentation password the controller was given.
    QString showcasePassword = QStringLiteral("abcdefghijk");
    // Whether the microphone permission starts undecided (else granted).
    MicrophoneAccess::Status microphoneStatus = MicrophoneAccess::Status::authorized;

    // The SIP client, once the controller made it, with the handler and hand-off it got.
    std::shared_ptr<SIPClient> client;
    SIPClient::Handler handler;
    MainThreadHandoff handoff;
    int openMainWindowCalls = 0;

    std::unique_ptr<PhoneStore> store;
    std::unique_ptr<PhoneController> controller;

private:
    SteadyTime virtualStart_ = time->now();
};

} // namespace rz::test
