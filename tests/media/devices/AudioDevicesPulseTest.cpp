/*
 * Runs the catalogue, the input volume, the route preview and the device watcher against a real
 * PulseAudio server that belongs to the test. Loading and unloading null sinks and null sources
 * stands for plugging and unplugging hardware. Watcher callbacks are queued in MainThread and run
 * only when the test's own thread asks for them, so a test decides when a change is counted. The
 * last tests go without a usable server and check that calls still return and report nothing.
 */
#include "media/devices/AudioDeviceWatcher.h"
#include "media/devices/AudioDevices.h"
#include "media/devices/AudioRoutePolicy.h"
#include "platform/audio/PulseSoundServer.h"
#include "support/PulseAudioServer.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::PulseAudioServer;

// Being a namespace-scope constant, this runs during start-up, before any test in the program
// makes a client. The result is kept so that the last test can insist on it.
const bool isolated = PulseAudioServer::isolateThisProcess();

// The test's thread plays the main thread: posted work waits until the test runs it.
class MainThread {
public:
    // The returned function may be called from any thread, as the queue is guarded by the mutex.
    // It captures this object by pointer, so the object has to outlive whoever holds the handoff;
    // the tests declare it before their watcher for that reason.
    MainThreadHandoff handoff()
    {
        return [this](std::function<void()> work) {
            std::lock_guard guard(mutex_);
            jobs_.push_back(std::move(work));
            posted_.notify_all();
        };
    }
    // Runs posted work until `done()` holds, for at most `limit`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
    {
        // One deadline covers the whole call; a steady trickle of jobs does not extend it.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(mutex_);
            // Checking the queue in the predicate covers work posted before the wait began as well
            // as spurious wake-ups.
            if (!posted_.wait_until(lock, deadline, [&] { return !jobs_.empty(); }))
                return done();
            auto work = std::move(jobs_.front());
            jobs_.pop_front();
            // The job runs without the lock. Work that posts again would otherwise block on the
            // mutex its own thread already holds.
            lock.unlock();
            work();
        }
        return true;
    }
    // Runs whatever arrives during `span`; lets late duplicates show up.
    void settle(std::chrono::milliseconds span = 300ms)
    {
        // The condition never holds, so the full span passes even when the queue stays empty. Each
        // settle() therefore costs its whole duration.
        runUntil([] { return false; }, span);
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
};

const char* const speakers = "module-null-sink sink_name=speakers sink_properties=device.description=Lautsprecher";
// A null sink has the class "abstract" unless told otherwise, and that class outranks the bus when
// the kind is chosen. Setting it to "sound" lets the USB bus decide.
const char* const usbHeadset =
    "module-null-sink sink_name=headset sink_properties=\"device.description=Headset device.bus=usb device.class=sound\"";

class AudioDevicesOnPulse : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on against a
        // server that did not start.
        ASSERT_TRUE(pulse.running()) << pulse.log();
        // Defaults set by hand stay put when devices come, as the user's choice would.
        pulse.setDefaultSink("speakers");
        // A monitor as default source means that tests begin with a default output but no default
        // input.
        pulse.setDefaultSource("speakers.monitor");
    }

    // Each call makes a separate PulseSoundServer for the same address. A catalogue and a watcher
    // share one only if the test hands both the same pointer.
    std::shared_ptr<PulseSoundServer> client()
    {
        return std::make_shared<PulseSoundServer>(PulseSoundServer::Options{
            .server = pulse.address(), .timeout = 3000ms, .retryAfterFailure = 0ms, .watchRetry = 100ms});
    }

    // Every test gets its own fixture object and so its own server with just the speakers; modules
    // loaded in one test do not show up in the next.
    PulseAudioServer pulse{{speakers}};
};

std::vector<std::string> ids(const std::vector<AudioDeviceInfo>& devices)
{
    std::vector<std::string> result;
    for (const auto& d : devices)
        result.push_back(d.id);
    return result;
}

TEST_F(AudioDevicesOnPulse, CatalogueFollowsPluggingAndUnplugging)
{
    AudioDevices devices(client());
    EXPECT_EQ(ids(devices.outputs()), std::vector<std::string>{"speakers"});
    EXPECT_TRUE(devices.inputs().empty()) << "a monitor is no microphone";
    EXPECT_FALSE(devices.defaultInput());
    ASSERT_TRUE(devices.defaultOutput());
    EXPECT_EQ(devices.defaultOutput()->name, "Lautsprecher");
    EXPECT_EQ(devices.defaultOutput()->kind, AudioDeviceKind::virtualDevice);

    // The returned number identifies the module and is needed again to unload it.
    const auto headset = pulse.loadModule(usbHeadset);
    const auto mic = pulse.loadModule("module-null-source source_name=mic description=Mikrofon channels=1 rate=16000");
    auto list = devices.list();
    EXPECT_EQ(ids(list.outputs()), (std::vector<std::string>{"speakers", "headset"}));
    // The new sink brings a monitor source of its own, yet only the real source is listed. Null
    // devices belong to no card, so their ids are the plain sink and source names.
    EXPECT_EQ(ids(list.inputs()), std::vector<std::string>{"mic"});
    auto plugged = list.device("headset");
    ASSERT_TRUE(plugged);
    EXPECT_EQ(plugged->name, "Headset");
    EXPECT_EQ(plugged->kind, AudioDeviceKind::usb);
    EXPECT_EQ(plugged->outputChannels, 2);
    EXPECT_EQ(plugged->inputChannels, 0);
    EXPECT_EQ(plugged->sinkName, "headset");
    auto microphone = list.device("mic");
    ASSERT_TRUE(microphone);
    EXPECT_EQ(microphone->inputChannels, 1);
    EXPECT_EQ(microphone->formatText(), "16000 Hz");
    EXPECT_EQ(devices.captureSource("mic"), "mic");
    EXPECT_FALSE(devices.captureSource("speakers")) << "no microphone in a speaker";

    pulse.unloadModule(headset);
    pulse.unloadModule(mic);
    // The earlier list is a snapshot and still holds the unplugged devices; only a new one shows
    // them gone.
    list = devices.list();
    EXPECT_FALSE(list.device("headset"));
    EXPECT_FALSE(list.device("mic"));
    EXPECT_EQ(ids(list.devices), std::vector<std::string>{"speakers"});
}

TEST_F(AudioDevicesOnPulse, DefaultsFollowTheServer)
{
    AudioDevices devices(client());
    pulse.loadModule("module-null-sink sink_name=buds "
                     "sink_properties=\"device.description=Buds device.bus=bluetooth device.class=sound\"");
    // Loading the sink must not move the default, which SetUp() set explicitly. Otherwise the next
    // check would already see the Bluetooth output.
    EXPECT_EQ(devices.defaultOutput()->id, "speakers");
    EXPECT_TRUE(AudioRoutePolicy::preview(AudioSettings{}, devices).plan.useVoiceProcessing);

    pulse.setDefaultSink("buds");
    EXPECT_EQ(devices.defaultOutput()->id, "buds");
    // The preview resolves the new default at once: Bluetooth at the ear needs no echo
    // handling.
    const auto preview = AudioRoutePolicy::preview(AudioSettings{}, devices);
    EXPECT_EQ(preview.output->kind, AudioDeviceKind::bluetooth);
    EXPECT_EQ(preview.plan.reason, "„Mikrofon“ mit Kopfhörer/Headset – kaum Echo.");

    pulse.loadModule("module-null-source source_name=mic description=Mikrofon");
    pulse.setDefaultSource("mic");
    EXPECT_EQ(devices.defaultInput()->id, "mic");
}

TEST_F(AudioDevicesOnPulse, InputVolumeIsClampedToTheNormalRange)
{
    AudioDevices devices(client());
    pulse.loadModule("module-null-source source_name=mic description=Mikrofon");
    const auto mic = devices.device("mic");
    ASSERT_TRUE(mic);
    // Each pair is the value written and the value expected back: 1.7 is cut to 1.0 and -0.2
    // raised to 0.0. The ordinary 0.25 at the end shows that a clamped write does not stick.
    for (auto [written, read] : {std::pair{0.5, 0.5}, {1.7, 1.0}, {-0.2, 0.0}, {0.25, 0.25}}) {
        devices.setInputVolume(*mic, written);
        auto volume = devices.inputVolume(*mic);
        ASSERT_TRUE(volume) << written;
        // PulseAudio keeps volumes as whole-number steps, so a value read back can be slightly
        // off.
        EXPECT_NEAR(*volume, read, 0.001) << written;
    }
    const auto output = devices.device("speakers");
    EXPECT_FALSE(devices.inputVolume(*output));
    devices.setInputVolume(*output, 0.5); // nothing to set, nothing happens
}

TEST_F(AudioDevicesOnPulse, WatcherReportsEachChangeOnceOnTheMainThread)
{
    MainThread main;
    int changes = 0;
    bool onMain = true;
    const auto mainId = std::this_thread::get_id();
    // Held by pointer so that the test can release it halfway and go on using the queue. The
    // thread check latches: one callback on a wrong thread keeps onMain false to the end.
    auto watcher = std::make_unique<AudioDeviceWatcher>(client(), main.handoff(), [&] {
        ++changes;
        onMain = onMain && std::this_thread::get_id() == mainId;
    });
    main.settle(200ms);
    EXPECT_EQ(changes, 0) << "starting to watch is no change";

    // Callbacks run only inside runUntil() and settle(), so the count cannot move between reading
    // it and the action. Waiting for the first report and then settling makes a second report for
    // the same action fail the test.
    auto expectOneMore = [&](const char* what, auto action) {
        const int before = changes;
        action();
        EXPECT_TRUE(main.runUntil([&] { return changes > before; })) << what;
        main.settle();
        EXPECT_EQ(changes, before + 1) << what;
    };
    auto expectNone = [&](const char* what, auto action) {
        const int before = changes;
        action();
        main.settle();
        EXPECT_EQ(changes, before) << what;
    };

    std::uint32_t headset = 0;
    std::uint32_t mic = 0;
    expectOneMore("sink plugged", [&] { headset = pulse.loadModule(usbHeadset); });
    expectOneMore("default output changed", [&] { pulse.setDefaultSink("headset"); });
    expectNone("volume changed", [&] { pulse.pactl({"set-sink-volume", "headset", "50%"}); });
    expectNone("default output set to what it is", [&] { pulse.setDefaultSink("headset"); });
    // The steps build on each other. Moving the default back before the sink is unplugged keeps
    // that next step to a single cause; unloading the default sink would change the list and the
    // default together.
    expectOneMore("default output back", [&] { pulse.setDefaultSink("speakers"); });
    expectOneMore("sink unplugged", [&] { pulse.unloadModule(headset); });
    expectOneMore("microphone plugged", [&] { mic = pulse.loadModule("module-null-source source_name=mic"); });
    expectOneMore("default input changed", [&] { pulse.setDefaultSource("mic"); });
    expectNone("microphone volume changed", [&] { pulse.pactl({"set-source-volume", "mic", "30%"}); });
    expectOneMore("default input back", [&] { pulse.setDefaultSource("speakers.monitor"); });
    expectOneMore("microphone unplugged", [&] { pulse.unloadModule(mic); });
    EXPECT_TRUE(onMain);

    // The server still runs and a sink is really plugged afterwards, so silence shows that the
    // released watcher has stopped posting.
    watcher.reset();
    expectNone("released watcher", [&] { pulse.loadModule(usbHeadset); });
}

TEST_F(AudioDevicesOnPulse, ServerRestartIsReportedAndTheCatalogueReconnects)
{
    MainThread main;
    int changes = 0;
    auto server = client();
    AudioDevices devices(server);
    AudioDeviceWatcher watcher(server, main.handoff(), [&] { ++changes; });
    ASSERT_EQ(devices.outputs().size(), 1u);

    pulse.stop();
    // The count is checked after each job, so this passes on the first report. A surplus one is
    // caught later, by the comparison with 2 after settling.
    EXPECT_TRUE(main.runUntil([&] { return changes == 1; })) << "server gone";
    EXPECT_TRUE(devices.allDevices().empty());

    pulse.start();
    ASSERT_TRUE(pulse.running()) << pulse.log();
    EXPECT_TRUE(main.runUntil([&] { return changes == 2; })) << "server back";
    main.settle();
    EXPECT_EQ(changes, 2);
    // The same AudioDevices object that saw the server vanish must find it again, along with the
    // speakers the fixture started it with.
    EXPECT_EQ(ids(devices.outputs()), std::vector<std::string>{"speakers"});
}

TEST(AudioDevicesWithoutServer, EverythingIsEmptyAndNothingWaitsForever)
{
    test::TempDir dir("rz-nopulse");
    test::SilentServer silent(dir / "hung");
    // Two ways of having no server: no socket at the first address, and at the second one a socket
    // held by the silent server.
    for (std::string address : {"unix:" + (dir / "absent").string(), "unix:" + (dir / "hung").string()}) {
        SCOPED_TRACE(address);
        auto server = std::make_shared<PulseSoundServer>(PulseSoundServer::Options{
            .server = address, .timeout = 300ms, .retryAfterFailure = 3000ms, .watchRetry = 100ms});
        AudioDevices devices(server);
        EXPECT_TRUE(devices.allDevices().empty());
        EXPECT_TRUE(devices.inputs().empty());
        EXPECT_FALSE(devices.defaultInput());
        EXPECT_FALSE(devices.defaultOutput());
        EXPECT_FALSE(devices.device("speakers"));
        EXPECT_FALSE(devices.captureSource("mic"));
        // Made by hand because an empty catalogue has no device to offer. With a source name set,
        // the volume calls have something to ask the server for.
        AudioDeviceInfo mic;
        mic.sourceName = "mic";
        EXPECT_FALSE(devices.inputVolume(mic));
        devices.setInputVolume(mic, 0.5);

        const auto preview = AudioRoutePolicy::preview(AudioSettings{}, devices);
        EXPECT_FALSE(preview.input);
        EXPECT_FALSE(preview.output);
        EXPECT_TRUE(preview.plan.useVoiceProcessing) << "two absent devices count as the defaults";

        MainThread main;
        int changes = 0;
        {
            // The inner scope ends the watcher while its server is still unreachable, so its
            // destructor has to return as well. Settling again afterwards would run anything it
            // had left in the queue.
            AudioDeviceWatcher watcher(server, main.handoff(), [&] { ++changes; });
            main.settle(300ms); // several reconnection attempts
        }
        main.settle(100ms);
        EXPECT_EQ(changes, 0);
    }
}

TEST(AudioDevicesWithoutServer, SessionCatalogueNeverStartsAServer)
{
    // The session's server is pointed nowhere (isolateThisProcess): no server of the
    // machine is asked, and none is started on demand.
    ASSERT_TRUE(isolated);
    const AudioDevices devices = AudioDevices::system();
    EXPECT_TRUE(devices.allDevices().empty());
    EXPECT_FALSE(devices.defaultOutput());
}

} // namespace
} // namespace rz
