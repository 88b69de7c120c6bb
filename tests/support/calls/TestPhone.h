#pragma once

#include "calls/PhoneController.h"
#include "platform/engine/VirtualTime.h"
#include "store/records/TimePoint.h"

#include <functional>
#include <memory>

namespace rz {
class FakeCallNotifier;
class FakeClipPlayer;
class FakeMicrophoneAccess;
class FakeSpeechRecognizer;
class FakeWindowActivation;
class PhoneStore;
class Preferences;
} // namespace rz

namespace rz::test {

// A phone controller for tests of the views: on the given preference store and clock, in
// virtual time (its delays move only with advance()), with the in-memory platform layers,
// silent ringtones and a SIP client that reaches only what a test points it at (a scripted
// router on 127.0.0.1), never a network. Views
// see exactly what the program's controller publishes; PhoneControllerTestPeer puts it into
// any state.
class TestPhone {
public:
    // With `realSound` the controller's devices, tests and calls use the session's sound
    // server (a test's private PulseAudio) on real queues, instead of devices in memory.
    TestPhone(Preferences& preferences, std::function<TimePoint()> now, bool realSound = false);
    ~TestPhone();

    PhoneController& controller() { return *controller_; }
    FakeCallNotifier& notifier() { return *notifier_; }
    FakeMicrophoneAccess& microphone() { return *microphone_; }
    // Where showMainWindow() brings the main window forward.
    FakeWindowActivation& windows() { return *windows_; }

    // Whether the keychain keeps the password when the controller saves it on connecting
    // (at first it keeps nothing).
    void setKeychainWorks(bool works) { keychainWorks_ = works; }
    // The virtual time the controller and its SIP client run on.
    VirtualTime& time() { return *time_; }

    // Runs what is due now (also work Qt queued), then moves virtual time on.
    void settle();
    void advance(std::chrono::milliseconds span);

private:
    std::shared_ptr<VirtualTime> time_ = VirtualTime::create();
    std::shared_ptr<SerialQueue> mainQueue_ = time_->makeQueue("reziziriza.main");
    std::shared_ptr<FakeClipPlayer> clips_;
    std::unique_ptr<FakeSpeechRecognizer> speech_;
    FakeCallNotifier* notifier_ = nullptr;
    FakeMicrophoneAccess* microphone_ = nullptr;
    FakeWindowActivation* windows_ = nullptr;
    bool keychainWorks_ = false;
    std::unique_ptr<PhoneController> controller_;
};

} // namespace rz::test
