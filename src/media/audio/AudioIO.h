#pragma once

#include "media/MediaTexts.h"
#include "media/audio/MicProcessor.h"
#include "media/base/AudioFrame.h"
#include "media/devices/AudioDevices.h"
#include "media/devices/AudioProcessingPlan.h"
#include "media/devices/AudioRoute.h"
#include "media/resample/SampleRateConverter.h"
#include "media/settings/AudioSettings.h"
#include "platform/audio/AudioBackend.h"
#include "platform/engine/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace rz {

// The sound engine of calls. It captures the microphone and hands 20 ms frames of signed
// 16-bit mono at the chain rate, 8 kHz (16 kHz for a G.722 call), to `onFrame`, plays the
// frames given to play(), follows the user's device choice and the system's default devices, rebuilds its
// output when it stalls or its device changes, and keeps live statistics. It never throws:
// failures reach the user as German notices through `onNotice` and as `Stats::lastError`,
// and the engine falls back to the default devices or to its own processing and keeps running.
//
// Two chains, chosen per start by AudioRoutePolicy:
// - capture chain: a record stream on the chosen microphone, converted to the chain rate and
//   processed by MicProcessor, and a separate playback stream on the chosen speaker;
// - voice-processing chain (the default devices only): microphone and speaker streams with
//   VoiceProcessor between them, which cancels the speaker's echo with the played frames as
//   the far end, suppresses noise and controls the gain.
// When the voice processing cannot start, the capture chain with echo damping runs instead.
//
// Threads: public operations may be called from any thread and return at once (only
// desiredDevices() and followSystemDevices() read the device catalogue, with bounded waits).
// Chains start, stop and rebuild on the serial queue "reziziriza.audiocontrol"; microphone
// blocks are processed and `onFrame` is called on "reziziriza.capture" in the capture chain,
// and on the sound server's thread (the input tap) in the voice-processing chain; completions
// of played frames and device changes arrive on the sound server's thread.
//
// Lock order: the sound server's loop lock (PulseConnection) comes first; it is held around
// the server's callbacks, which may take one engine lock inside it. The engine's locks are
// leaves: `lock_`, `dspLock_`, a playback stream's block queue and the VoiceProcessor's lock
// are each held only for a short copy or computation, never two at a time, and never while
// the loop lock is taken. So no stream is started, stopped or released, and no block is
// scheduled, while `lock_` or `dspLock_` is held; `onFrame` and `onNotice` are always called
// with no engine lock held.
class AudioIO : public std::enable_shared_from_this<AudioIO> {
public:
    using Frame = AudioFrame;
    using FrameHandler = std::function<void(Frame)>;
    using NoticeHandler = std::function<void(const std::string&)>;

    // Live statistics for the diagnostics view, the microphone meter and the call diagnostics.
    // start() resets every field; restarts and rebuilds only overwrite what they set.
    struct Stats {
        bool running = false;
        bool captureRunning = false;
        std::string inputDevice{MediaTexts::none};
        std::string outputDevice{MediaTexts::none};
        std::optional<std::string> inputDeviceID;
        std::optional<std::string> outputDeviceUID;
        std::string inputKind{MediaTexts::none};
        std::string outputKind{MediaTexts::none};
        double inputSampleRate = 0;
        int inputChannels = 0;
        std::string usedChannel{MediaTexts::none};
        double outputSampleRate = 0;
        int outputChannels = 0;
        std::string converter{MediaTexts::none};
        bool hardwareInputVolume = false;
        float micLevel = 0;
        float rmsDB = -120;
        float peakDB = -120;
        int clipCount = 0;
        float agcGainDB = 0;
        bool voiceProcessing = false;
        std::string echoText{MediaTexts::echoOff};
        std::string noiseText{MediaTexts::noiseLevel(NoiseSuppression::off)};
        bool agc = false;
        bool highPass = false;
        std::string planReason;
        int framesCaptured = 0;
        int buffersPlayed = 0;
        int buffersDropped = 0;
        int outputRestarts = 0;
        // Frames that found the speaker's device run dry, a gap the user heard, over every
        // speaker stream since start() (rebuilds included).
        int speakerUnderruns = 0;
        std::optional<std::string> lastError;

        friend bool operator==(const Stats&, const Stats&) = default;
    };

    // The microphone and speaker a start would use now.
    struct DeviceChoice {
        std::optional<std::string> inputID;
        std::string inputName;
        std::optional<std::string> outputUID;
        std::string outputName;
        bool inputFallback = false;
        bool outputFallback = false;

        friend bool operator==(const DeviceChoice&, const DeviceChoice&) = default;
    };

    struct Environment {
        // Where the two queues come from; none means real queues.
        std::shared_ptr<QueueFactory> queues{};
        // The sound server; none means the session's PulseAudio.
        std::shared_ptr<AudioBackend> backend{};
    };

    // One channel picked or mixed from a captured block (see extractChannel).
    struct ChannelSamples {
        std::vector<float> samples;
        double rate = 0;
        int channels = 0;
        std::string description;
    };

    // Creates the queues; no stream is opened until start().
    static std::shared_ptr<AudioIO> create(Environment environment);
    // Real queues and the session's PulseAudio.
    static std::shared_ptr<AudioIO> create();
    ~AudioIO();
    AudioIO(const AudioIO&) = delete;
    AudioIO& operator=(const AudioIO&) = delete;

    // There is no microphone permission on Linux: access counts as granted whenever the sound
    // server offers at least one microphone. The completion is called at once.
    static void requestMicrophoneAccess(const std::function<void(bool)>& completion);
    static void requestMicrophoneAccess(AudioBackend& backend, const std::function<void(bool)>& completion);

    // Starts the chains on the control queue; nothing while running. Never reports an error.
    void start();
    // Stops the chains on the control queue; nothing while stopped. A stop() right after a
    // start() leaves the engine stopped without opening anything.
    void stop();
    // Restarts everything with the current settings (after the user chose another device).
    void restartAll();
    // Plans again for the current settings: the new plan takes effect in place, or everything
    // restarts when it needs the other chain.
    void applySettingsChange();
    // While running: restarts when the devices that the settings and the system designate now
    // differ from those in use, and returns the new choice; otherwise nothing.
    std::optional<DeviceChoice> followSystemDevices();
    DeviceChoice desiredDevices();

    // One received frame; returns at once. A frame at another rate than the chain's (one
    // still on its way while a call changes codec) is dropped. At most 7 frames wait for the
    // device; more are dropped, and a device that takes none for over a second is rebuilt.
    // When more than one frame has been waiting at every frame for half a second, a frame is
    // dropped, so that the delay comes back down after a stall.
    void play(const Frame& frame);
    // Where a call's clocks best tick: on the thread that hands over the microphone's frames
    // and feeds the speaker, a frame played reaches the sound server and a frame sent leaves
    // without waking another thread. Nothing where the sound server has no such thread.
    std::shared_ptr<SerialQueue> callClockQueue() const { return backend_->callClockQueue(); }

    // Plays the speaker test chime on the device with this id (the default output when absent
    // or unusable) and returns the name of the device that plays it, or "Fehler: " and why.
    static std::string playTestSound(const std::optional<std::string>& outputUID);
    static std::string playTestSound(AudioBackend& backend, const std::optional<std::string>& outputUID);
    // The chime: 1.6 s at 44100 Hz, two notes (523.25 Hz, then 392 Hz from 0.45 s).
    static std::vector<float> testSoundSamples();

    // Picks or mixes the channel that `setting` (AudioSettings::inputChannel) names from a
    // captured block; nothing when the block cannot be read.
    static std::optional<ChannelSamples> extractChannel(const CaptureBuffer& buffer, int setting);

    // ---- Accessors, each under the engine's lock.
    bool wideband() const;
    void setWideband(bool wideband); // takes effect at the next start()
    AudioSettings settings() const;
    void setSettings(AudioSettings settings);
    bool inputMuted() const;
    void setInputMuted(bool muted);
    bool outputMuted() const;
    void setOutputMuted(bool muted);
    FrameHandler onFrame() const;
    void setOnFrame(FrameHandler handler);
    NoticeHandler onNotice() const;
    void setOnNotice(NoticeHandler handler);
    Stats stats() const;
    // The plan in force and the rate the chain runs at.
    AudioProcessingPlan plan() const;
    double chainRate() const;

private:
    // The running playback chain: the playback stream and, in the voice-processing chain, the
    // microphone stream and the processor between them (the chain's "input tap").
    struct Output {
        Output(std::unique_ptr<OutputStream> player, std::unique_ptr<CaptureStream> tap = nullptr,
               std::shared_ptr<VoiceProcessor> processor = nullptr);
        // Microphone first, so nothing more reaches the processor, then the speaker.
        void stop();

        std::unique_ptr<OutputStream> player;
        std::unique_ptr<CaptureStream> tap;
        std::shared_ptr<VoiceProcessor> processor;
        bool hasInputTap;
        std::uint64_t run = 0; // the start() it plays for, set when it becomes output_
    };
    struct CaptureDevice {
        std::string uid;
        std::string name;
        std::string sourceName;
    };
    using Observer = std::shared_ptr<std::atomic<bool>>;

    AudioIO(std::shared_ptr<QueueFactory> queues, std::shared_ptr<AudioBackend> backend);

    // ---- Lifecycle and routing (AudioIO.cpp), on the control queue.
    void startChains(const AudioSettings& settings);
    // Both chains down and up again with these settings (a full restart); callers note the
    // time in lastFullRestart_.
    void restartChains(const AudioSettings& settings);
    // With lock_ held: a full restart came less than 2 s before `now`, so a rebuild or a
    // recovery leaves it at that.
    bool restartedRecently(SteadyTime now) const;
    AudioRoute resolveRoute(const AudioSettings& settings) const;
    void applyPlan(const AudioProcessingPlan& plan, const AudioRoute& route);
    bool startVoiceProcessingChain(const AudioRoute& route, const AudioProcessingPlan& plan);
    void stopCapture();
    void stopOutput();
    void scheduleOutputRebuild(Duration delay);
    void runOutputRebuild(std::uint64_t generation);
    void observeConfigurationChanges(Observer observer);
    AudioBackend::ChangeHandler configurationHandler(const Observer& observer);
    void configurationChanged();
    // Calls onNotice with no lock held.
    void notice(const std::string& text);

    // ---- Capture path (AudioIOCapture.cpp).
    void startCapture(const AudioRoute& route);
    bool startSession(const CaptureDevice& device);
    void captureLost(const Observer& observer);
    void runCaptureRecovery(const Observer& observer);
    AudioBackend::BufferHandler captureHandler();
    void captureOutput(const CaptureBuffer& buffer); // on the capture queue
    void handleTapBuffer(std::span<const float> samples, double rate);
    void handleInput(std::span<const float> samples, double rate);
    static std::optional<CaptureDevice> captureDevice(const AudioDeviceList& list, const std::string& id);
    static std::optional<CaptureDevice> defaultCaptureDevice(const AudioDeviceList& list);

    // ---- Output path (AudioIOOutput.cpp).
    void startOutput(const AudioRoute& route);
    void bufferFinished();
    // With lock_ held, at every played frame: true when a backlog has stayed long enough that
    // this frame is to be let go.
    bool trimOutputBacklogLocked();
    // With lock_ held: `output` becomes the speaker, and the underruns of the one it replaces
    // stay counted; returns that one.
    std::shared_ptr<Output> replaceOutputLocked(std::shared_ptr<Output> output);

    const std::shared_ptr<AudioBackend> backend_;
    const AudioDevices devices_;
    const std::shared_ptr<SerialQueue> captureQueue_;
    const std::shared_ptr<SerialQueue> controlQueue_;

    mutable std::mutex lock_;
    double formatRate_ = 8000; // the rate of the playback stream and of every played block
    bool wideband_ = false;
    double chainRate_ = 8000;
    bool running_ = false;
    std::shared_ptr<Output> output_;
    // Counts start(); the underruns of this run's speaker streams that are gone.
    std::uint64_t run_ = 0;
    std::size_t formerUnderruns_ = 0;
    std::unique_ptr<CaptureStream> capture_;
    AudioProcessingPlan plan_;
    std::vector<std::int16_t> pending_;
    int queuedBuffers_ = 0;
    // The fewest frames waiting for the device when a frame came, over the frames counted.
    static constexpr int backlogFrames = 25;
    int lowestOutputBacklog_ = 0;
    int outputBacklogFrames_ = 0;
    float farLevel_ = 0;
    float peakHold_ = 0;
    AudioSettings settings_;
    bool inputMuted_ = false;
    bool outputMuted_ = false;
    FrameHandler onFrame_;
    NoticeHandler onNotice_;
    Stats stats_;
    std::uint64_t outputGeneration_ = 0;
    int outputRetries_ = 0;
    SteadyTime lastPlayedAt_ = SteadyTime::min();
    SteadyTime lastFullRestart_ = SteadyTime::min();

    mutable std::mutex dspLock_;
    std::unique_ptr<SampleRateConverter> converter_; // with dspLock_
    MicProcessor processor_;                         // with dspLock_

    Observer configObserver_;  // on the control queue only
    Observer captureObserver_; // on the control queue only
};

} // namespace rz
