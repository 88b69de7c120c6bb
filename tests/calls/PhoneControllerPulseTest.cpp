// The controller's audio side on a private PulseAudio whose devices are null sinks and
// sources: device changes the server reports, the headset's mute switch as the source's mute
// flag, the microphone test's engine, and the call engine following a new default device.
// The controller itself runs in virtual time (its debounce and test timers move only with
// advance()); what the server does is waited for in real time, bounded.

#include "ControllerFixture.h"

#include "calls/AudioSettingsObject.h"
#include "media/audio/AudioIO.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/desktop/PulseHeadsetMuteMonitor.h"
#include "support/PulseAudioServer.h"

#include <QStringList>

#include <map>
#include <sstream>
#include <thread>

namespace rz {
namespace phone_controller_pulse_test {

using namespace std::chrono_literals;
using test::ControllerFixture;
using test::PulseAudioServer;

const bool isolated = PulseAudioServer::isolateThisProcess();

class ControllerOnPulse : public ControllerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        ASSERT_TRUE(pulse.running()) << pulse.log();
        pulse.setDefaultSink("speaker");
        pulse.setDefaultSource("microphone");
        backend = std::make_shared<PulseAudioBackend>(PulseAudioBackend::Options{.server = pulse.address()});
        makeCallAudio = [this] { return AudioIO::create({realQueues(), backend}); };
        adjustEnvironment = [this](PhoneController::Environment& environment) {
            environment.audioBackend = backend;
            environment.audioQueues = realQueues();
            auto monitor = std::make_unique<PulseHeadsetMuteMonitor>(PulseHeadsetMuteMonitor::Options{.server = pulse.address()});
            switchMonitor = monitor.get();
            environment.headsetMute = std::move(monitor);
            headset = nullptr; // the fake is replaced
        };
        start();
        attachStore();
    }

    void TearDown() override
    {
        if (client && client->audio())
            client->audio()->stop();
    }

    // Waits in real time, handing what the server reported to the controller, without moving
    // the controller's clock; false when `done` did not come within `limit`.
    bool waitForServer(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            settle();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(20ms);
        }
    }
    // Lets the server's reports of what the test just did arrive.
    void letServerReport() { waitForServer([] { return false; }, 400ms); }

    // A connected SIP call through the scripted router.
    void connectCall()
    {
        ASSERT_TRUE(registerAt(router));
        phone().dial(QStringLiteral("0301"));
        send(SIPEvent::callConnected());
        ASSERT_EQ(phone().state(), PhoneCallState::connected(QStringLiteral("0301")));
    }
    // A call whose engine runs on the server, as once the far end's media is set up.
    void callWithEngine()
    {
        callAudio = true;
        start();
        PhoneControllerTestPeer(phone()).putCall(PhoneCallState::Kind::connected, QStringLiteral("0301"), std::nullopt,
                                                 CallDirection::outgoing);
        ASSERT_TRUE(client->audio());
        client->audio()->start();
        ASSERT_TRUE(waitForServer([&] { return client->audio()->stats().framesCaptured > 0; })) << "the engine records nothing";
    }

    bool sourceMuted(const std::string& source) const
    {
        return pulse.pactl({"get-source-mute", source}).output.find("yes") != std::string::npos;
    }
    // The name of the sink (or source) our one stream of that kind plays to (records from).
    std::string streamDevice(const char* streams, const char* devices) const
    {
        std::map<std::string, std::string> names;
        std::istringstream deviceLines(pulse.pactl({"list", "short", devices}).output);
        for (std::string line; std::getline(deviceLines, line);) {
            std::istringstream fields(line);
            std::string index, name;
            fields >> index >> name;
            names[index] = name;
        }
        std::istringstream streamLines(pulse.pactl({"list", "short", streams}).output);
        std::vector<std::string> found;
        for (std::string line; std::getline(streamLines, line);) {
            std::istringstream fields(line);
            std::string index, device;
            fields >> index >> device;
            // A monitor source's recording of another program is not ours; we have only one.
            found.push_back(names.count(device) ? names[device] : device);
        }
        return found.size() == 1 ? found.front() : "(" + std::to_string(found.size()) + " streams)";
    }

    PulseAudioServer pulse{{"module-null-sink sink_name=speaker sink_properties=device.description=Lautsprecher",
                            "module-null-source source_name=microphone description=Mikrofon"}};
    std::shared_ptr<PulseAudioBackend> backend;
    PulseHeadsetMuteMonitor* switchMonitor = nullptr;
    test::SIPTestPeer router;
};

TEST_F(ControllerOnPulse, TheHeadsetSwitchMutesAConnectedCallOnlyAndTheProgramCanTakeItBack)
{
    // Idle: the switch is not watched, and a flip changes nothing.
    pulse.pactl({"set-source-mute", "microphone", "1"});
    letServerReport();
    EXPECT_FALSE(phone().isMuted());
    EXPECT_EQ(phone().audioNotice(), std::nullopt);
    pulse.pactl({"set-source-mute", "microphone", "0"});

    connectCall();
    ASSERT_TRUE(waitForServer([&] { return switchMonitor->watchedSource() == "microphone"; }));
    pulse.pactl({"set-source-mute", "microphone", "1"});
    ASSERT_TRUE(waitForServer([&] { return phone().isMuted(); })) << "the switch was not heard";
    EXPECT_EQ(phone().audioNotice(), std::optional(QStringLiteral("Stumm (über Kopfhörer)")));
    EXPECT_EQ(inputMute->history(), std::vector<bool>{true}) << "our own recording was not silenced";
    EXPECT_TRUE(sourceMuted("microphone"));
    pulse.pactl({"set-source-mute", "microphone", "0"});
    ASSERT_TRUE(waitForServer([&] { return !phone().isMuted(); }));
    EXPECT_EQ(phone().audioNotice(), std::optional(QStringLiteral("Mikrofon wieder an")));

    // Unmuted in the program while the switch still mutes the source: the flag goes too.
    pulse.pactl({"set-source-mute", "microphone", "1"});
    ASSERT_TRUE(waitForServer([&] { return phone().isMuted(); }));
    phone().toggleMute();
    EXPECT_FALSE(phone().isMuted());
    EXPECT_TRUE(waitForServer([&] { return !sourceMuted("microphone"); })) << "the switch's flag stayed on the source";
    // Our own mute leaves the source alone.
    phone().toggleMute();
    letServerReport();
    EXPECT_TRUE(phone().isMuted());
    EXPECT_FALSE(sourceMuted("microphone"));
    phone().toggleMute();

    // After the call the switch is the user's business again.
    phone().hangUp();
    settle();
    pulse.pactl({"set-source-mute", "microphone", "1"});
    letServerReport();
    EXPECT_FALSE(phone().isMuted());
    EXPECT_TRUE(sourceMuted("microphone"));
}

TEST_F(ControllerOnPulse, APlugInBurstDuringACallGivesOneNoticeAfterTheDebounceAndAnUnpluggedChoiceFallsBack)
{
    callWithEngine();
    phone().startWatchingAudioDevices();
    settle();
    QStringList notices;
    QObject::connect(&phone(), &PhoneController::audioNoticeChanged, [&] {
        if (phone().audioNotice())
            notices.append(*phone().audioNotice());
    });

    // Three sinks come at once, the last becoming the default, as a plugged headset does.
    pulse.loadModule("module-null-sink sink_name=dock sink_properties=device.description=Dock");
    const std::uint32_t hdmiModule = pulse.loadModule("module-null-sink sink_name=hdmi sink_properties=device.description=HDMI");
    pulse.loadModule("module-null-sink sink_name=headset sink_properties=device.description=Headset");
    pulse.setDefaultSink("headset");
    letServerReport();
    advance(1100ms);
    EXPECT_TRUE(notices.isEmpty()) << "a notice came before the burst was over";
    advance(100ms);
    ASSERT_EQ(notices, QStringList{QStringLiteral("Mikrofon: Mikrofon · Lautsprecher: Headset")});
    EXPECT_TRUE(waitForServer([&] { return client->audio()->stats().outputDeviceUID == std::optional<std::string>("headset"); }));
    EXPECT_EQ(phone().outputDevices().size(), 4u);

    // The speaker the user chose goes: the engine falls back to the default, with its notice.
    phone().audioSettingsObject()->setOutputDeviceUID(QStringLiteral("hdmi"));
    ASSERT_TRUE(waitForServer([&] { return client->audio()->stats().outputDeviceUID == std::optional<std::string>("hdmi"); }));
    notices.clear();
    pulse.unloadModule(hdmiModule);
    letServerReport();
    advance(1200ms);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.front(), QStringLiteral("Gewähltes Gerät getrennt – Ton läuft jetzt über „Headset“, Mikrofon „Mikrofon“"));
    EXPECT_TRUE(waitForServer([&] { return client->audio()->stats().outputDeviceUID == std::optional<std::string>("headset"); }));
}

TEST_F(ControllerOnPulse, ANewDefaultDeviceMidCallMovesOurStreamsThroughTheController)
{
    // No module of the server restores or moves streams.
    const std::string modules = pulse.pactl({"list", "short", "modules"}).output;
    ASSERT_EQ(modules.find("module-stream-restore"), std::string::npos);
    ASSERT_EQ(modules.find("module-switch-on-connect"), std::string::npos);
    pulse.loadModule("module-null-sink sink_name=headset sink_properties=device.description=Headset");
    pulse.loadModule("module-null-source source_name=headset_mic description=Headset-Mikrofon");
    callWithEngine();
    phone().startWatchingAudioDevices();
    ASSERT_TRUE(waitForServer([&] { return streamDevice("sink-inputs", "sinks") == "speaker"; }))
        << streamDevice("sink-inputs", "sinks");
    ASSERT_EQ(streamDevice("source-outputs", "sources"), "microphone");

    pulse.setDefaultSink("headset");
    pulse.setDefaultSource("headset_mic");
    letServerReport();
    // The engine knows nothing of the change until the controller tells it, 1.2 s after the
    // last report (the server may meanwhile carry a stream that follows the default along).
    advance(1100ms);
    EXPECT_EQ(client->audio()->stats().outputDeviceUID, std::optional<std::string>("speaker"));
    EXPECT_EQ(client->audio()->stats().inputDeviceID, std::optional<std::string>("microphone"));
    advance(100ms);
    EXPECT_TRUE(waitForServer([&] { return client->audio()->stats().outputDeviceUID == std::optional<std::string>("headset"); }));
    EXPECT_EQ(client->audio()->stats().inputDeviceID, std::optional<std::string>("headset_mic"));
    EXPECT_TRUE(waitForServer([&] { return streamDevice("sink-inputs", "sinks") == "headset"; }))
        << streamDevice("sink-inputs", "sinks");
    EXPECT_TRUE(waitForServer([&] { return streamDevice("source-outputs", "sources") == "headset_mic"; }))
        << streamDevice("source-outputs", "sources");
    EXPECT_EQ(phone().audioNotice(), std::optional(QStringLiteral("Mikrofon: Headset-Mikrofon · Lautsprecher: Headset")));

    // And the microphone keeps flowing from the new source.
    const int captured = client->audio()->stats().framesCaptured;
    EXPECT_TRUE(waitForServer([&] { return client->audio()->stats().framesCaptured > captured + 25; }))
        << "no audio after the move";
    EXPECT_TRUE(client->audio()->stats().captureRunning);
}

TEST_F(ControllerOnPulse, TheMeterTestRunsItsOwnEngineOnTheServerForFifteenSeconds)
{
    phone().startAudioTest(AudioTestMode::meter);
    ASSERT_EQ(phone().audioTest(), AudioTestMode::meter);
    ASSERT_TRUE(phone().testAudio());
    ASSERT_TRUE(waitForServer([&] { return phone().testAudio()->stats().framesCaptured > 10; })) << "the meter hears nothing";
    EXPECT_EQ(streamDevice("source-outputs", "sources"), "microphone");
    advance(14900ms);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::meter);
    EXPECT_TRUE(phone().testAudio()->stats().running);
    advance(100ms);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);
    EXPECT_EQ(phone().testAudio(), nullptr);
    EXPECT_TRUE(waitForServer([&] { return streamDevice("source-outputs", "sources") == "(0 streams)"; }))
        << "the test's recording stayed open";
}

} // namespace phone_controller_pulse_test
} // namespace rz
