#pragma once

#include "platform/engine/SerialQueue.h"
#include "sip/SIPClient.h"
#include "store/records/TimePoint.h"

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>

namespace rz {

class AudioBackend;
class CallNotifier;
class HeadsetMuteMonitor;
class InputMute;
class MicrophoneAccess;
class NetworkPathMonitor;
class PhoneHandoff;
class Preferences;
class QueueFactory;
class RingtonePlayer;
class SystemSound;
class Transcriber;
class WakeMonitor;
class WindowActivation;

// Everything the phone controller takes from outside; PhoneController::standard() gives the
// production set, tests hand in virtual time, a temporary preference file and the in-memory
// platform layers.
struct PhoneEnvironment {
    // Makes the SIP client, once, on first use. Its events must reach the handler through the
    // hand-off, which runs them on the main thread in order.
    using SIPClientFactory = std::function<std::shared_ptr<SIPClient>(SIPClient::Handler, MainThreadHandoff)>;
    // Saves the SIP password in the keychain when connecting; answers whether the keychain
    // really holds it now.
    using PasswordSaver = std::function<bool(const QString&)>;

    PhoneEnvironment();
    PhoneEnvironment(PhoneEnvironment&&) noexcept;
    PhoneEnvironment& operator=(PhoneEnvironment&&) noexcept;
    ~PhoneEnvironment();

    Preferences* preferences = nullptr;  // required
    bool showcase = false;               // the presentation mode
    // The main thread as a queue: every delay, and the SIP client's events. Required.
    std::shared_ptr<SerialQueue> mainQueue;
    // The calendar clock of history rows and call times; the system clock when empty.
    std::function<TimePoint()> now;
    SIPClientFactory makeSIPClient;  // required
    PasswordSaver savePassword;      // required
    // The platform layers; each is required.
    std::unique_ptr<CallNotifier> notifier;
    std::unique_ptr<WakeMonitor> wakeMonitor;
    std::unique_ptr<NetworkPathMonitor> networkMonitor;
    std::unique_ptr<MicrophoneAccess> microphone;
    std::unique_ptr<WindowActivation> windows;
    std::unique_ptr<RingtonePlayer> ringer;
    // The knocking of a waiting call ("Tink").
    std::unique_ptr<SystemSound> knock;
    std::unique_ptr<Transcriber> transcriber;
    // The presentation account's password, made anew at every start; never stored.
    std::function<QString()> makeShowcasePassword;
    // The "iPhone" mode's hand-off of a number to the desktop's telephone program.
    std::unique_ptr<PhoneHandoff> phoneHandoff;
    // The program's own microphone mute beside the call's, and the headset's mute switch.
    std::unique_ptr<InputMute> inputMute;
    std::unique_ptr<HeadsetMuteMonitor> headsetMute;
    // The sound server of the device lists, their watcher, the microphone tests and the
    // speaker test; none: the session's PulseAudio. The SIP client's engine comes with the
    // SIP client.
    std::shared_ptr<AudioBackend> audioBackend;
    // Where a test engine's queues come from; none: real queues.
    std::shared_ptr<QueueFactory> audioQueues;
    // The registrar's port in place of the account's, for a test whose registrar listens on a
    // free port while the account keeps the router's; 0: the account's port.
    std::uint16_t registrarPort = 0;
};

} // namespace rz
