// The audio engine against a private PulseAudio whose devices are null sinks: what it plays is
// recorded from a sink's monitor, and a microphone is a source fed by another sink, into which
// the test plays tones with pacat.
#include "media/audio/AudioIOListener.h"
#include "media/audio/AudioSignals.h"
#include "media/audio/PlainCapture.h"
#include "media/devices/AudioDeviceWatcher.h"
#include "media/audio/AudioIO.h"
#include "platform/audio/PulseAudioBackend.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <thread>

namespace rz::test {
namespace {

using namespace std::chrono_literals;

// Set by a namespace-scope initialiser, so isolation happens before a fixture talks to a server.
// SetUp asserts the result, which stops a fixture test when isolation failed.
const bool isolated = PulseAudioServer::isolateThisProcess();

// The order matters: "mic" names micline.monitor as its master, and that monitor exists only once
// the micline sink is loaded. The descriptions are the names the tests expect back in stats,
// notices and the chime's return value.
const std::vector<std::string> testDevices{
    "module-null-sink sink_name=speakers sink_properties=device.description=Lautsprecher",
    "module-null-sink sink_name=phones sink_properties=device.description=Kopfhörer",
    // The microphone hears whatever is played into "micline".
    "module-null-sink sink_name=micline sink_properties=device.description=Mikrofonleitung",
    "module-remap-source source_name=mic master=micline.monitor source_properties=device.description=Mikrofon",
};

// parec on a source, 16 kHz mono, into a file.
class Recording {
public:
    // The file is named after the source, so two recordings of one source in the same directory
    // would write to the same file.
    Recording(const PulseAudioServer& pulse, const TempDir& dir, const std::string& source)
        : file_(dir / (source + ".raw"))
    {
        // A start that fails leaves process_ null and running_ false. Otherwise the wait ends
        // above 1600 bytes, which is 800 samples or 50 ms at 16 kHz, so a tone played after
        // running() is true falls inside the recording.
        process_ = PeerProcess::start(pulse.recordCommand(source, file_), dir / (source + ".log"));
        // Running once data flows (a null sink's monitor runs all the time).
        running_ = process_ && waitUntil([this] { return size() > 1600; }, 5s);
    }
    bool running() const { return running_; }
    std::vector<float> stop()
    {
        // The recorder is stopped before its file is read, so the samples don't change underneath.
        // Dividing by 32768 maps them to -1 up to just below 1: 16384 becomes 0.5.
        if (process_)
            process_->stop();
        std::vector<float> samples;
        for (std::int16_t s : PulseAudioServer::recorded(file_))
            samples.push_back(s / 32768.0f);
        return samples;
    }

private:
    std::uintmax_t size() const
    {
        // Until the recorder has created the file its size counts as 0, so the constructor's wait
        // simply goes on. The error_code overload keeps file_size from throwing into that wait.
        std::error_code ignored;
        return std::filesystem::exists(file_) ? std::filesystem::file_size(file_, ignored) : 0;
    }

    std::filesystem::path file_;
    std::unique_ptr<PeerProcess> process_;
    bool running_ = false;
};

// Plays mono float samples into a sink with pacat and waits until they are through.
bool playInto(const PulseAudioServer& pulse, const TempDir& dir, const std::string& sink, const std::vector<float>& samples,
              int rate)
{
    const auto file = dir / ("into-" + sink + ".raw");
    {
        // The inner scope closes the stream, and so flushes it, before pacat opens the file.
        // Without it the player could read a tone that is cut short.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    }
    // Blocks until pacat has exited. A player that can't be started, takes longer than 15 s or
    // exits with another code than 0 gives false.
    auto player = PeerProcess::start(pulse.playCommand(sink, file, rate), dir / ("pacat-" + sink + ".log"));
    return player && player->waitForExit(15s) == 0;
}

// gtest builds a new fixture for each test, so server, directory and engine are not shared between
// tests. Members are destroyed in reverse order, which lets the server outlive the backend and the
// engine that talk to it.
class AudioIOOnPulse : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion returns from SetUp at once and leaves audio null. The default devices
        // are named before the engine is created, so its first start already finds "speakers" and
        // "mic".
        ASSERT_TRUE(isolated);
        ASSERT_TRUE(pulse.running()) << pulse.log();
        pulse.setDefaultSink("speakers");
        pulse.setDefaultSource("mic");
        backend = std::make_shared<PulseAudioBackend>(
            PulseAudioBackend::Options{.server = pulse.address(), .timeout = 2000ms, .retryAfterFailure = 200ms});
        audio = AudioIO::create(AudioIO::Environment{realQueues(), backend});
        listener.listenTo(*audio);
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp failed, and then there may be no engine yet.
        if (!audio)
            return;
        // The handlers are taken off before the engine is stopped and released, since they reach
        // into the listener.
        audio->setOnFrame(nullptr);
        audio->setOnNotice(nullptr);
        audio->stop();
        audio.reset();
    }

    bool waitFor(const std::function<bool(const AudioIO::Stats&)>& condition, std::chrono::milliseconds limit = 5s)
    {
        // The stats are fetched anew for each poll; a copy taken once outside the lambda would
        // never change.
        return waitUntil([&] { return condition(audio->stats()); }, limit);
    }
    std::vector<std::int16_t> takeSamples()
    {
        std::vector<std::int16_t> joined;
        for (const auto& frame : listener.takeFrames())
            joined.insert(joined.end(), frame.begin(), frame.end());
        return joined;
    }
    std::vector<std::size_t> frameSizes() { return listener.frameSizes(); }
    std::vector<std::string> takeNotices() { return listener.takeNotices(); }
    // For failure messages.
    std::string playback()
    {
        const auto stats = audio->stats();
        return "played " + std::to_string(stats.buffersPlayed) + ", dropped " + std::to_string(stats.buffersDropped)
               + ", rebuilt " + std::to_string(stats.outputRestarts) + ", " + stats.lastError.value_or("no error");
    }

    // Plays silent frames as a call's playout would until the speaker takes them.
    bool waitUntilPlaying(const std::string& device)
    {
        // One silent frame goes out per poll, and the poll counts if buffersPlayed rose since the
        // last one while the wanted device was in use. A miss starts the count again: totals of 3,
        // 4, 5, 5 after a start at 2 give 1, 2, 3, 0. Five in a row mean the speaker takes frames
        // steadily, not just the first one.
        int played = audio->stats().buffersPlayed;
        int inARow = 0;
        return waitUntil([&] {
            audio->play(AudioFrame::silence(int(audio->chainRate())));
            const auto stats = audio->stats();
            inARow = stats.buffersPlayed > played && stats.outputDeviceUID == device ? inARow + 1 : 0;
            played = stats.buffersPlayed;
            return inARow >= 5;
        }, 10s);
    }

    // Plays a tone through the engine in real time, 20 ms per frame, as a call's playout does.
    // The first frames go at once, as a jitter buffer would hand them over: a frame that comes
    // late to an empty queue leaves a gap, and a loaded test machine is late now and then.
    void playTone(double frequency, double seconds, float amplitude)
    {
        const double rate = audio->chainRate();
        const auto signal = tone(frequency, rate, seconds, amplitude);
        // Both sizes are 20 ms: 320 samples at 16000 Hz, 160 at 8000 Hz. A remainder shorter than
        // a frame is not played.
        const std::size_t frame = rate > 12000 ? 320 : 160;
        const std::size_t ahead = 4;
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t at = 0, i = 0; at + frame <= signal.size(); at += frame, ++i) {
            // Frames 0 to 4 go at once, frame 5 is due after 20 ms, frame 6 after 40 ms. The
            // deadlines count from the start, so one late frame doesn't delay the rest. The
            // condition also keeps the unsigned i - ahead from wrapping below zero. The last of 50
            // frames is handed over after 900 ms, before it has sounded, which is why callers
            // sleep before they stop a recording.
            std::this_thread::sleep_until(start + (i > ahead ? i - ahead : 0) * 20ms);
            AudioIO::Frame samples{int(rate), std::vector<std::int16_t>(frame)};
            for (std::size_t k = 0; k < frame; ++k)
                samples[k] = std::int16_t(signal[at + k] * 32767);
            audio->play(samples);
        }
    }

    AudioIOListener listener; // before the engine, whose handlers touch it
    PulseAudioServer pulse{testDevices};
    TempDir dir{"rz-audioio"};
    std::shared_ptr<PulseAudioBackend> backend;
    std::shared_ptr<AudioIO> audio;
};

TEST_F(AudioIOOnPulse, PlayedFramesComeOutOfTheChosenSpeakerOnly)
{
    AudioSettings settings = plainCapture();
    settings.outputDeviceUID = "phones";
    audio->setSettings(settings);
    audio->start();
    ASSERT_TRUE(waitUntilPlaying("phones")) << audio->stats().lastError.value_or("");
    EXPECT_EQ(audio->stats().outputDevice, "Kopfhörer");
    // Frames may be dropped while the device is still opening, so the check at the end counts from
    // here.
    const int dropped = audio->stats().buffersDropped;

    Recording chosen(pulse, dir, "phones.monitor");
    Recording other(pulse, dir, "speakers.monitor");
    ASSERT_TRUE(chosen.running() && other.running());
    playTone(1000, 1.0, 0.3f);
    std::this_thread::sleep_for(300ms);
    const auto heard = chosen.stop();
    const auto elsewhere = other.stop();

    const auto tone = loudest(std::span<const float>(heard), 4000);
    EXPECT_GT(toneShare(tone, 1000, 16000), 0.9) << playback();
    // A sine of amplitude 0.3 has an RMS of 0.3 / √2, about 0.212 or -13.5 dB. A gain stage left
    // in the playback path would move the level out of the 1 dB margin.
    EXPECT_NEAR(decibels(rms(tone)), decibels(0.3 / std::sqrt(2)), 1.0);
    EXPECT_LT(rms(std::span<const float>(elsewhere)), 0.001);
    EXPECT_LE(audio->stats().buffersDropped - dropped, 1);
}

// A sink that no stream asked for a short latency renders far ahead: a null sink made just now
// has rendered its first two seconds, as one does between the ringtone's end and the call.
// The caller's first words sound as they come all the same (the speaker takes the frames from
// the first on, neither waiting for the sink nor stalling into a rebuild), and a microphone
// made of such a sink's monitor (here "mic", of the line made with the server) delivers from
// the start.
TEST_F(AudioIOOnPulse, TheFirstFramesComeAtOnceOnDevicesThatSatIdle)
{
    // Loaded here and not with testDevices, so that the sink is new when the engine opens it. An
    // index of 0 means the module was not loaded.
    ASSERT_NE(pulse.loadModule("module-null-sink sink_name=idle sink_properties=device.description=Ruhig"), 0u);
    AudioSettings settings = plainCapture();
    settings.outputDeviceUID = "idle";
    audio->setSettings(settings);
    audio->start();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.outputDeviceUID == std::optional<std::string>("idle"); }))
        << playback();

    // Fifty frames each way in real time; a stalled device passes one or two of them.
    playTone(1000, 1.0, 0.3f);
    // Read as soon as playTone returns, with no time to catch up. Half of the fifty frames is
    // enough, which leaves room for opening the devices and for a slow machine.
    const auto stats = audio->stats();
    EXPECT_GE(stats.buffersPlayed, 25) << playback();
    EXPECT_EQ(stats.outputRestarts, 0) << playback();
    EXPECT_GE(stats.framesCaptured, 25);
}

// The parameter is the wideband switch: false runs at 8000 Hz with frames of 160 samples, true at
// 16000 Hz with 320.
class AudioIOOnPulseRates : public AudioIOOnPulse, public testing::WithParamInterface<bool> {};

TEST_P(AudioIOOnPulseRates, AToneIntoTheMicrophoneArrivesAsWholeFrames)
{
    const bool wideband = GetParam();
    // Rate and settings are set before the start, so the first capture already runs with them.
    audio->setWideband(wideband);
    audio->setSettings(plainCapture());
    audio->start();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.captureRunning; })) << audio->stats().lastError.value_or("");
    takeSamples();

    // Returns after pacat is through; the pause that follows lets the end of the tone travel
    // through the line, the remapped source and the engine.
    ASSERT_TRUE(playInto(pulse, dir, "micline", tone(1000, 48000, 1.0, 0.5f), 48000));
    std::this_thread::sleep_for(300ms);
    const std::size_t frameSize = wideband ? 320 : 160;
    for (std::size_t size : frameSizes())
        ASSERT_EQ(size, frameSize);
    const auto samples = takeSamples();
    const double rate = wideband ? 16000 : 8000;
    // One second of tone must yield at least one second of samples. The surplus comes from capture
    // running on while pacat starts and ends and during the pause.
    ASSERT_GE(samples.size(), std::size_t(rate * 1.0));

    // The tone passes the soft limiter only.
    const auto steady = loudest(std::span<const std::int16_t>(samples), std::size_t(rate / 2));
    // The expected level comes from the same tone put through tanh, which lowers the peak from 0.5
    // to about 0.462. RMS values are compared, not samples, because the recording's phase and
    // start are unknown.
    std::vector<float> expected = tone(1000, rate, 0.5, 0.5f);
    for (float& x : expected)
        x = std::tanh(x);
    EXPECT_GT(toneShare(steady, 1000, rate), 0.9);
    EXPECT_NEAR(decibels(rms(steady)), decibels(rms(expected)), 1.0);

    const AudioIO::Stats stats = audio->stats();
    EXPECT_EQ(stats.inputDevice, "Mikrofon");
    EXPECT_EQ(stats.inputDeviceID, "mic");
    EXPECT_EQ(stats.usedChannel, "Stereo gemischt");
    EXPECT_EQ(stats.inputChannels, 2);
    EXPECT_EQ(stats.inputSampleRate, 44100);
    // The name is taken from a converter built for the same two rates, so the test holds whatever
    // converter is chosen for 44100 Hz to 8000 or 16000 Hz.
    EXPECT_EQ(stats.converter, SampleRateConverter(44100, rate).name());
    EXPECT_GE(stats.framesCaptured, 50);
}

// The names become the suffixes of the test names; gtest wants them unique and, by its rules, made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(NarrowAndWide, AudioIOOnPulseRates, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "16kHz" : "8kHz"; });

TEST_F(AudioIOOnPulse, TheVoiceProcessingChainRunsOnTheDefaultDevices)
{
    // No settings are made, so this is the one fixture test that starts the engine with its own
    // defaults instead of plainCapture().
    audio->start();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.voiceProcessing && s.captureRunning; }));
    EXPECT_TRUE(takeNotices().empty());
    EXPECT_EQ(audio->stats().usedChannel, "WebRTC-Sprachverarbeitung");
    EXPECT_EQ(audio->stats().outputDevice, "Lautsprecher");

    ASSERT_TRUE(waitUntilPlaying("speakers"));
    Recording speaker(pulse, dir, "speakers.monitor");
    ASSERT_TRUE(speaker.running());
    takeSamples();
    playTone(700, 0.6, 0.3f);
    std::this_thread::sleep_for(300ms);
    const auto heard = speaker.stop();
    EXPECT_GT(toneShare(loudest(std::span<const float>(heard), 2000), 700, 16000), 0.9) << playback();

    // The microphone keeps delivering frames in real time while the chain runs.
    const auto samples = takeSamples();
    // 3200 samples are 20 frames. The tone and the pause take longer than that, so some frames may
    // be missing, but a capture that stalls during playback fails.
    EXPECT_GE(samples.size(), std::size_t(8000 * 0.4));
    for (std::size_t size : frameSizes())
        EXPECT_EQ(size, 160u);
}

TEST_F(AudioIOOnPulse, UnpluggingTheMicrophoneInUseRestartsOnTheDefaultWithANotice)
{
    // The index is kept, as unloading the module by it is what pulls out the microphone.
    const auto usb = pulse.loadModule(
        "module-remap-source source_name=usbmic master=micline.monitor source_properties=device.description=USB-Mikrofon");
    AudioSettings settings = plainCapture();
    settings.inputDeviceID = "usbmic";
    audio->setSettings(settings);
    audio->start();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.captureRunning && s.inputDeviceID == "usbmic"; }));
    EXPECT_EQ(audio->stats().inputDevice, "USB-Mikrofon");

    // The call controller follows the device watcher.
    std::mutex changes;
    // The watcher hands its work over to this queue and the test thread runs it later, as an
    // application's main thread would. Queue and mutex are declared before the watcher and so
    // outlive it.
    std::deque<std::function<void()>> mainThread;
    AudioDeviceWatcher watcher(backend->soundServer(), [&](std::function<void()> work) {
        std::lock_guard guard(changes);
        mainThread.push_back(std::move(work));
    }, [&] { audio->followSystemDevices(); });
    auto runMainThread = [&] {
        // The jobs are moved out under the lock and run without it. A job that leads to new work
        // being posted would otherwise block on the mutex its own thread holds.
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard guard(changes);
            jobs.swap(mainThread);
        }
        for (auto& job : jobs)
            job();
    };

    pulse.unloadModule(usb);
    // The queue has to be drained within the wait: followSystemDevices runs from there, and
    // without it the engine would not hear of the change through the watcher.
    ASSERT_TRUE(waitUntil([&] {
        runMainThread();
        return audio->stats().inputDeviceID == "mic" && audio->stats().captureRunning;
    }, 5s));
    const auto notices = takeNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), "Das gewählte Mikrofon ist nicht verfügbar – verwende „Mikrofon“.");

    takeSamples();
    ASSERT_TRUE(playInto(pulse, dir, "micline", tone(1000, 48000, 0.5, 0.5f), 48000));
    std::this_thread::sleep_for(200ms);
    const auto samples = takeSamples();
    EXPECT_GT(toneShare(loudest(std::span<const std::int16_t>(samples), 2000), 1000, 8000), 0.9);
}

TEST_F(AudioIOOnPulse, SwitchingTheDeviceSettingsRestartsOntoTheNewDevicesOrTheDefaults)
{
    audio->setSettings(plainCapture());
    audio->start();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.outputDevice == "Lautsprecher"; }));

    AudioSettings settings = plainCapture();
    settings.outputDeviceUID = "phones";
    audio->setSettings(settings);
    // The engine is already running, so the changed settings are followed by a restart to move it
    // onto the new devices.
    audio->restartAll();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.outputDeviceUID == "phones"; }));
    EXPECT_TRUE(takeNotices().empty());

    settings.inputDeviceID = "unplugged";
    settings.outputDeviceUID = "unplugged";
    audio->setSettings(settings);
    audio->restartAll();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.outputDeviceUID == "speakers" && s.captureRunning; }));
    // Compared as a whole list: exactly one notice per missing device, the microphone's before the
    // speaker's.
    EXPECT_EQ(takeNotices(), (std::vector<std::string>{
                                 "Das gewählte Mikrofon ist nicht verfügbar – verwende „Mikrofon“.",
                                 "Der gewählte Lautsprecher ist nicht verfügbar – verwende „Lautsprecher“."}));
    EXPECT_EQ(audio->stats().inputDeviceID, "mic");
}

TEST_F(AudioIOOnPulse, TheTestChimePlaysBothNotesOnTheChosenSpeaker)
{
    // Recording starts before the chime, so its onset can be searched for in the samples instead
    // of being derived from the clock.
    Recording chosen(pulse, dir, "phones.monitor");
    ASSERT_TRUE(chosen.running());
    EXPECT_EQ(AudioIO::playTestSound(*backend, "phones"), "Kopfhörer");
    std::this_thread::sleep_for(2200ms);
    const auto heard = chosen.stop();

    const auto onset = std::find_if(heard.begin(), heard.end(), [](float x) { return std::abs(x) > 0.02f; });
    ASSERT_NE(onset, heard.end());
    const std::span<const float> chime(onset, heard.end());
    // The second note is read from 13000 to 24000, so the recording must hold at least 24000
    // samples after the onset for subspan to stay in range.
    ASSERT_GT(chime.size(), std::size_t(16000 * 1.5));
    // Skips the first 20 ms after the onset and looks at 375 ms of the first note. The second
    // window runs from about 0.81 s to 1.5 s. Half the power at the note's frequency is enough, as
    // the windows need not hold a pure tone.
    EXPECT_GT(toneShare(chime.subspan(320, 6000), 523.25, 16000), 0.5);
    EXPECT_GT(toneShare(chime.subspan(13000, 11000), 392.0, 16000), 0.5);
    // The highest sample of the first half second must lie between 0.32 and 0.52.
    EXPECT_NEAR(*std::max_element(chime.begin(), chime.begin() + 8000), 0.35 * 1.2, 0.1);

    EXPECT_EQ(AudioIO::playTestSound(*backend, std::nullopt), "Lautsprecher");
}

TEST_F(AudioIOOnPulse, TheEngineRecoversWhenTheSoundServerRestarts)
{
    audio->setSettings(plainCapture());
    audio->start();
    ASSERT_TRUE(waitFor([](const auto& s) { return s.captureRunning && s.outputDevice == "Lautsprecher"; }));
    // Here the work runs at once on the thread that posts it, with no queue to drain, so the
    // engine is told of changes even while the test thread is busy in playInto.
    AudioDeviceWatcher watcher(
        backend->soundServer(), [&](std::function<void()> work) { work(); }, [&] { audio->followSystemDevices(); });

    pulse.stop();
    pulse.start();
    ASSERT_TRUE(pulse.running()) << pulse.log();
    // The defaults were set on the server that has stopped, so they are named again for the new
    // one.
    pulse.setDefaultSink("speakers");
    pulse.setDefaultSource("mic");
    // Microphone and speaker come back on the new server.
    takeSamples();
    // A tone is played anew on each attempt, because one sent before the microphone is back would
    // be lost; a failed playInto just means another try. More than 800 samples (100 ms at 8000 Hz)
    // with an RMS above 0.05 show that the tone arrived and not just silence. The tone alone would
    // give about 0.33.
    ASSERT_TRUE(waitUntil([&] {
        playInto(pulse, dir, "micline", tone(1000, 48000, 0.2, 0.5f), 48000);
        const auto samples = takeSamples();
        return samples.size() > 800 && rmsOf(std::span<const std::int16_t>(samples), 32768.0) > 0.05;
    }, 15s, 100ms)) << audio->stats().lastError.value_or("");
    // The speaker comes back on the default device once the server names it again.
    ASSERT_TRUE(waitUntilPlaying("speakers")) << audio->stats().lastError.value_or("");
    Recording speaker(pulse, dir, "speakers.monitor");
    ASSERT_TRUE(speaker.running());
    playTone(700, 0.4, 0.3f);
    std::this_thread::sleep_for(300ms);
    const auto heard = speaker.stop();
    EXPECT_GT(toneShare(loudest(std::span<const float>(heard), 2000), 700, 16000), 0.9) << playback();
}

TEST(AudioIOWithoutServer, TheEngineSaysWhyAndRunsOnWithoutBlockingItsCallers)
{
    TempDir dir("rz-audioio-none");
    SilentServer silent(dir / "hung");
    // Two ways of being unreachable: a path with no socket behind it, and one held by
    // SilentServer. Both must end in the same error text.
    for (std::string address : {"unix:" + (dir / "absent").string(), "unix:" + (dir / "hung").string()}) {
        SCOPED_TRACE(address);
        AudioIOListener listener;
        auto backend = std::make_shared<PulseAudioBackend>(
            PulseAudioBackend::Options{.server = address, .timeout = 300ms, .retryAfterFailure = 3000ms});
        auto audio = AudioIO::create(AudioIO::Environment{realQueues(), backend});
        listener.listenTo(*audio);

        // Every call returns; the work happens on the engine's own queue.
        audio->start();
        audio->play(AudioFrame::silence(8000));
        EXPECT_FALSE(audio->followSystemDevices());
        // Stop and start follow without waiting for the first start to finish; the engine must
        // still end up running and report the speaker's error.
        audio->stop();
        audio->start();
        EXPECT_TRUE(waitUntil([&] {
            return audio->stats().lastError == "Lautsprecher konnte nicht gestartet werden: Sound-Server nicht erreichbar";
        }, 10s)) << audio->stats().lastError.value_or("");
        // The engine counts as running even though the speaker could not be started.
        EXPECT_TRUE(audio->stats().running);
        const auto notices = listener.takeNotices();
        ASSERT_FALSE(notices.empty());
        // The last notice is checked, since the first start may have left notices of its own.
        EXPECT_EQ(notices.back(),
                  "Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser Kombination nicht verfügbar.");
        EXPECT_EQ(AudioIO::playTestSound(*backend, std::nullopt), "Fehler: Sound-Server nicht erreichbar");
        // Starts as true so that an answer that never comes fails the test. It is read right after
        // the call, so the answer must be given before the call returns.
        bool granted = true;
        AudioIO::requestMicrophoneAccess(*backend, [&](bool answer) { granted = answer; });
        EXPECT_FALSE(granted);
        audio->stop();
    }
}

TEST(AudioIOWithoutServer, TheSessionEngineNeverStartsAServer)
{
    ASSERT_TRUE(isolated); // the session's server points nowhere
    // The overloads without a backend are used here, unlike in the test above.
    EXPECT_EQ(AudioIO::playTestSound(std::nullopt), "Fehler: Sound-Server nicht erreichbar");
    bool granted = true;
    AudioIO::requestMicrophoneAccess([&](bool answer) { granted = answer; });
    EXPECT_FALSE(granted);
}

} // namespace
} // namespace rz::test
