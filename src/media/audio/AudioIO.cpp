/*
 * Runs a call's microphone and speaker, either as two separate streams or as one voice-processing
 * chain in which the echo canceller sees both. Public calls record what is wanted under lock_ and
 * post the slow work to the control queue, where chains are started, replaced and stopped.
 * Microphone blocks of the voice-processing chain pass through the processor into handleTapBuffer,
 * while the samples played are handed to the same processor. Streams are taken out of the members
 * under lock_ and stopped after it is released. run_ tells the outputs of one start() from those
 * of another, and outputGeneration_ makes scheduled rebuilds obsolete.
 */
#include "media/audio/AudioIO.h"

#include "media/MediaTexts.h"
#include "media/devices/AudioRoutePolicy.h"
#include "platform/audio/PulseAudioBackend.h"

#include <utility>

namespace rz {

namespace {

using namespace std::chrono_literals;

} // namespace

std::shared_ptr<AudioIO> AudioIO::create()
{
    return create(Environment{});
}

std::shared_ptr<AudioIO> AudioIO::create(Environment environment)
{
    // A field left empty in the environment gets the real queues or the system's sound server. The
    // engine must be owned by a shared_ptr, since its tasks and handlers are made with
    // weak_from_this() and shared_from_this().
    auto queues = environment.queues ? std::move(environment.queues) : realQueues();
    auto backend = environment.backend ? std::move(environment.backend) : PulseAudioBackend::system();
    return std::shared_ptr<AudioIO>(new AudioIO(std::move(queues), std::move(backend)));
}

// devices_ asks backend_ and not the parameter, which has been moved from by then. Members are
// initialised in the order of their declaration, so backend_ has to stay declared ahead of
// devices_.
AudioIO::AudioIO(std::shared_ptr<QueueFactory> queues, std::shared_ptr<AudioBackend> backend)
    : backend_(std::move(backend)),
      devices_(backend_->soundServer()),
      captureQueue_(queues->makeAudioQueue("reziziriza.capture")),
      controlQueue_(queues->makeQueue("reziziriza.audiocontrol"))
{
}

AudioIO::~AudioIO()
{
    // Streams still open end here (no lock is held); their handlers hold the engine weakly.
    for (const Observer& observer : {configObserver_, captureObserver_})
        if (observer)
            observer->store(false);
    // Both are moved out under the lock and stopped without it, so a handler that is waiting for
    // lock_ can finish while its stream goes down.
    std::shared_ptr<Output> output;
    std::unique_ptr<CaptureStream> capture;
    {
        std::lock_guard guard(lock_);
        output = std::move(output_);
        capture = std::move(capture_);
    }
    if (capture)
        capture->stop();
    if (output)
        output->stop();
}

// ---- Accessors

bool AudioIO::wideband() const
{
    std::lock_guard guard(lock_);
    return wideband_;
}

// Just stores the choice: start() derives chainRate_ and formatRate_ from it, so a call during a
// run leaves the rates of that run alone.
void AudioIO::setWideband(bool wideband)
{
    std::lock_guard guard(lock_);
    wideband_ = wideband;
}

AudioSettings AudioIO::settings() const
{
    std::lock_guard guard(lock_);
    return settings_;
}

// Stores the settings without touching the running chains; applySettingsChange() or restartAll()
// brings them into force.
void AudioIO::setSettings(AudioSettings settings)
{
    std::lock_guard guard(lock_);
    settings_ = std::move(settings);
}

bool AudioIO::inputMuted() const
{
    std::lock_guard guard(lock_);
    return inputMuted_;
}

void AudioIO::setInputMuted(bool muted)
{
    std::lock_guard guard(lock_);
    inputMuted_ = muted;
}

bool AudioIO::outputMuted() const
{
    std::lock_guard guard(lock_);
    return outputMuted_;
}

void AudioIO::setOutputMuted(bool muted)
{
    std::lock_guard guard(lock_);
    outputMuted_ = muted;
}

AudioIO::FrameHandler AudioIO::onFrame() const
{
    std::lock_guard guard(lock_);
    return onFrame_;
}

void AudioIO::setOnFrame(FrameHandler handler)
{
    FrameHandler previous; // released after the lock: it may own anything
    std::lock_guard guard(lock_);
    previous = std::exchange(onFrame_, std::move(handler));
}

AudioIO::NoticeHandler AudioIO::onNotice() const
{
    std::lock_guard guard(lock_);
    return onNotice_;
}

void AudioIO::setOnNotice(NoticeHandler handler)
{
    // Declared ahead of the guard and so destroyed after it has unlocked, as in setOnFrame. A
    // handler whose destructor called the engine would otherwise meet a lock its own thread holds.
    NoticeHandler previous;
    std::lock_guard guard(lock_);
    previous = std::exchange(onNotice_, std::move(handler));
}

AudioIO::Stats AudioIO::stats() const
{
    std::lock_guard guard(lock_);
    Stats stats = stats_;
    // Adds the outputs already replaced in this run to the one playing: with 3 and 2 underruns
    // from two earlier outputs and 4 from the present one, the result is 9. An output of an
    // earlier run is left out by its run number.
    std::size_t underruns = formerUnderruns_;
    if (output_ && output_->run == run_ && output_->player)
        underruns += output_->player->underruns();
    stats.speakerUnderruns = int(underruns);
    return stats;
}

// The caller holds lock_ and must stop the returned output after releasing it. Passing null just
// takes the present output out. Its underruns move into formerUnderruns_ at the moment stats() can
// no longer see it, so the total neither drops nor counts them twice.
std::shared_ptr<AudioIO::Output> AudioIO::replaceOutputLocked(std::shared_ptr<Output> output)
{
    if (output)
        output->run = run_;
    auto previous = std::exchange(output_, std::move(output));
    // An output left over from before the last start() counted for that run, not this one.
    if (previous && previous->run == run_ && previous->player)
        formerUnderruns_ += previous->player->underruns();
    return previous;
}

AudioProcessingPlan AudioIO::plan() const
{
    std::lock_guard guard(lock_);
    return plan_;
}

double AudioIO::chainRate() const
{
    std::lock_guard guard(lock_);
    return chainRate_;
}

void AudioIO::requestMicrophoneAccess(const std::function<void(bool)>& completion)
{
    requestMicrophoneAccess(*PulseAudioBackend::system(), completion);
}

void AudioIO::requestMicrophoneAccess(AudioBackend& backend, const std::function<void(bool)>& completion)
{
    // Access counts as granted when the sound server lists at least one input. The completion is
    // called before this function returns, on the caller's thread.
    const bool granted = !AudioDevices(backend.soundServer()).inputs().empty();
    if (completion)
        completion(granted);
}

void AudioIO::notice(const std::string& text)
{
    // The handler is copied under the lock and called without it, so it may itself call stats(),
    // stop() or setOnNotice().
    NoticeHandler handler;
    {
        std::lock_guard guard(lock_);
        handler = onNotice_;
    }
    if (handler)
        handler(text);
}

// ---- Starting and stopping

void AudioIO::start()
{
    AudioSettings settings;
    {
        std::lock_guard guard(lock_);
        if (running_)
            return;
        // Set here and not in the posted task, so a second start() returns at once and a stop()
        // that follows directly finds something to stop.
        running_ = true;
        stats_ = Stats{};
        stats_.running = true;
        // From here on an output left from the run before no longer counts in stats(), which is
        // why formerUnderruns_ is cleared under the same lock.
        ++run_;
        formerUnderruns_ = 0;
        // Samples per second of the chain: a 20 ms frame has 320 samples at 16000 and 160 at 8000.
        chainRate_ = wideband_ ? 16000 : 8000;
        formatRate_ = chainRate_;
        pending_.clear();
        queuedBuffers_ = 0;
        farLevel_ = 0;
        peakHold_ = 0;
        settings = settings_;
    }
    // The task carries the settings as they were at start(); a later setSettings() needs
    // applySettingsChange() to reach the chains. It holds the engine weakly, so a start still
    // waiting does not keep an abandoned engine alive.
    controlQueue_->post([weak = weak_from_this(), settings] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard guard(self->lock_);
            // stop() may have come between posting and running; opening the streams now would
            // leave them open after it.
            if (!self->running_)
                return;
        }
        self->startChains(settings);
    });
}

// Returns before the streams are down, since closing them is left to the control queue. A second
// call finds running_ false and posts nothing.
void AudioIO::stop()
{
    {
        std::lock_guard guard(lock_);
        if (!running_)
            return;
        running_ = false;
        stats_.running = false;
        ++outputGeneration_; // no scheduled rebuild runs after this
    }
    // Held strongly: the chains must come down even if the owner lets go meanwhile.
    controlQueue_->post([self = shared_from_this()] {
        self->stopCapture();
        self->stopOutput();
    });
}

// Runs on the control queue. It resolves the devices, tries the voice-processing chain if the plan
// asks for it, and otherwise or on failure opens capture and speaker separately with the plan
// rewritten to simple ducking. The notices about missing devices go out first, whichever chain is
// used.
void AudioIO::startChains(const AudioSettings& settings)
{
    const AudioRoute route = resolveRoute(settings);
    AudioProcessingPlan plan = AudioRoutePolicy::plan(route, settings);
    if (route.inputFallback)
        notice(MediaTexts::microphoneUnavailable(route.input ? route.input->name : MediaTexts::systemDefault));
    if (route.outputFallback)
        notice(MediaTexts::speakerUnavailable(route.output ? route.output->name : MediaTexts::systemDefault));
    {
        // Takes over the old converter and, being declared ahead of the guard, destroys it after
        // dspLock_ is free, so audio work waiting for that lock is not held up by the clean-up.
        std::unique_ptr<SampleRateConverter> dropped;
        std::lock_guard guard(dspLock_);
        dropped = std::move(converter_);
        processor_ = MicProcessor{};
    }
    if (plan.useVoiceProcessing) {
        if (startVoiceProcessingChain(route, plan))
            return;
        // The plan is changed before applyPlan() so that plan() and the statistics tell what
        // really runs, not what was wanted.
        plan.useVoiceProcessing = false;
        plan.echoDucking = true;
        plan.reason += MediaTexts::voiceProcessingFailedReason;
        notice(std::string(MediaTexts::voiceProcessingUnavailable));
    }
    applyPlan(plan, route);
    startCapture(route);
    // The speaker is built at once: the caller's first words must not wait for it. A rebuild
    // still scheduled for the chain before is superseded.
    {
        std::lock_guard guard(lock_);
        ++outputGeneration_;
    }
    startOutput(route);
}

AudioRoute AudioIO::resolveRoute(const AudioSettings& settings) const
{
    return AudioRoute::resolve(settings, devices_.list());
}

void AudioIO::applyPlan(const AudioProcessingPlan& plan, const AudioRoute& route)
{
    // The plan and the statistics drawn from it change under one lock, so a reader never gets the
    // texts of one plan with the device data of another.
    std::lock_guard guard(lock_);
    plan_ = plan;
    stats_.voiceProcessing = plan.useVoiceProcessing;
    // Voice processing takes precedence over ducking in the text. It is also shown as the noise
    // suppression and counts as gain control below, whatever the plan says about those two.
    stats_.echoText = plan.useVoiceProcessing ? MediaTexts::echoVoiceProcessing : plan.echoDucking ? MediaTexts::echoDucking : MediaTexts::echoOff;
    stats_.noiseText = plan.useVoiceProcessing ? MediaTexts::echoVoiceProcessing : MediaTexts::noiseLevel(plan.noise);
    stats_.agc = plan.useVoiceProcessing || plan.agc;
    stats_.highPass = plan.highPass;
    stats_.planReason = plan.reason;
    stats_.inputKind = route.input ? MediaTexts::deviceKind(route.input->kind) : MediaTexts::none;
    stats_.outputKind = route.output ? MediaTexts::deviceKind(route.output->kind) : MediaTexts::none;
    stats_.inputChannels = route.input ? route.input->inputChannels : 0;
    stats_.outputSampleRate = route.output ? route.output->sampleRate : 0;
    stats_.outputChannels = route.output ? route.output->outputChannels : 0;
    stats_.hardwareInputVolume = route.input && route.input->hasHardwareInputVolume;
}

// Opens the microphone tap and the speaker as a pair around one processor. Until both are open no
// member is changed, so a return of false leaves startChains() free to build the separate chains
// instead.
bool AudioIO::startVoiceProcessingChain(const AudioRoute& route, const AudioProcessingPlan& plan)
{
    double rate;
    {
        std::lock_guard guard(lock_);
        rate = formatRate_;
    }
    std::shared_ptr<VoiceProcessor> processor = backend_->makeVoiceProcessor(int(rate));
    if (!processor)
        return false;
    // Without a microphone there is nothing to process.
    if (!route.input || route.input->inputChannels <= 0)
        return false;

    // Starts as false, so changes reported while the streams are being opened are ignored;
    // observeConfigurationChanges() switches it on once the chain is in place.
    auto observer = std::make_shared<std::atomic<bool>>(false);
    std::string error;
    // The echo-cancelled microphone goes the capture chain's way from here, right on the
    // server's thread, as a platform's input tap would: a 20 ms block is one frame, and
    // handing it to another thread first would cost a wake-up and a copy per frame for
    // nothing. The canceller's work per block is bounded and small; the engine's locks are
    // leaves and taken one at a time, as the lock order allows inside the loop lock.
    auto onTap = [weak = weak_from_this(), processor](CaptureBuffer buffer) {
        auto self = weak.lock();
        if (!self)
            return;
        auto mono = extractChannel(buffer, 1);
        if (!mono || mono->samples.empty())
            return;
        // The handler holds the processor strongly, so it lives as long as a stream can still call
        // it, while the engine is held weakly and may go first.
        const std::vector<float> processed = processor->capture(mono->samples, buffer.delay);
        self->handleTapBuffer(processed, mono->rate);
    };
    auto tap = backend_->openCapture(route.input->sourceName, {rate, 1}, onTap, configurationHandler(observer), error);
    if (!tap)
        return false;
    // The canceller needs to know what the speaker plays and how long it takes to be heard, so
    // that it can find that sound again in the microphone's signal.
    auto onRender = [processor](std::span<const float> samples, std::chrono::nanoseconds untilHeard) {
        processor->playback(samples, untilHeard);
    };
    auto player = backend_->openOutput(route.output ? route.output->sinkName : "", rate, configurationHandler(observer),
                                       onRender, error);
    if (!player) {
        // The tap is already open and has not been handed to an Output yet, so it has to be
        // stopped here before the fallback opens the microphone again.
        tap->stop();
        return false;
    }

    // Takes lock_ itself and therefore comes before the block below that holds it.
    applyPlan(plan, route);
    auto output = std::make_shared<Output>(std::move(player), std::move(tap), processor);
    std::shared_ptr<Output> previous;
    {
        std::lock_guard guard(lock_);
        // The new output is in place before the old one is stopped further down, so the gap in the
        // caller's voice stays short.
        previous = replaceOutputLocked(std::move(output));
        stats_.captureRunning = true;
        stats_.voiceProcessing = true;
        stats_.inputDevice = route.input->name;
        stats_.inputDeviceID = route.input->id;
        stats_.outputDevice = route.output ? route.output->name : MediaTexts::systemDefault;
        stats_.outputDeviceUID = route.output ? std::optional(route.output->id) : std::nullopt;
        stats_.inputSampleRate = rate;
        stats_.usedChannel = MediaTexts::voiceProcessingChannel;
        // A microphone runs: a complaint about a missing or failing one is over.
        if (stats_.lastError && MediaTexts::isMicrophoneError(*stats_.lastError))
            stats_.lastError.reset();
        queuedBuffers_ = 0;
        outputBacklogFrames_ = 0;
        lastPlayedAt_ = controlQueue_->now();
    }
    if (previous)
        previous->stop();
    // Comes last: this switches the old observer off and the new one on, so reports count for the
    // chain that is now in use.
    observeConfigurationChanges(observer);
    return true;
}

void AudioIO::stopCapture()
{
    // The flag goes first, so closing the stream cannot be mistaken for a device change. stop()
    // and restartChains() come here on the control queue. With no capture open the rest just
    // clears the state.
    if (captureObserver_) {
        captureObserver_->store(false);
        captureObserver_.reset();
    }
    std::unique_ptr<CaptureStream> taken;
    {
        std::lock_guard guard(lock_);
        taken = std::move(capture_);
        pending_.clear();
        stats_.captureRunning = false;
    }
    if (taken)
        taken->stop();
}

void AudioIO::stopOutput()
{
    if (configObserver_) {
        configObserver_->store(false);
        configObserver_.reset();
    }
    std::shared_ptr<Output> taken;
    {
        std::lock_guard guard(lock_);
        // Goes through replaceOutputLocked and not a plain move, so the underruns of this output
        // stay in the run's total.
        taken = replaceOutputLocked(nullptr);
        queuedBuffers_ = 0;
    }
    if (taken)
        taken->stop();
}

// ---- Restarts

void AudioIO::restartChains(const AudioSettings& settings)
{
    stopCapture();
    // The speaker plays on until the new chain's speaker takes its place (each start swaps
    // the output and stops the previous one), so a device change costs the caller's voice a
    // moment at most. Only the old chain's microphone tap stops now, and changes of its
    // streams no longer count.
    if (configObserver_) {
        configObserver_->store(false);
        configObserver_.reset();
    }
    std::shared_ptr<Output> playing;
    {
        std::lock_guard guard(lock_);
        playing = output_;
    }
    // Needed because startChains() may open the same microphone again while the old output is
    // still playing. The player of that output is left alone.
    if (playing && playing->tap)
        playing->tap->stop();
    startChains(settings);
}

bool AudioIO::restartedRecently(SteadyTime now) const
{
    // A restart at 8.5 s is recent at 10 s, one at exactly 8 s is not. lastFullRestart_ is written
    // under lock_, so the caller has to hold it.
    return lastFullRestart_ > now - 2s;
}

void AudioIO::restartAll()
{
    controlQueue_->post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        bool running;
        AudioSettings settings;
        {
            std::lock_guard guard(self->lock_);
            running = self->running_;
            // Read when the task runs and not when it was posted, so the newest settings are used.
            settings = self->settings_;
            // Noted before the chains are touched, so device changes that the restart itself sets
            // off do not lead runOutputRebuild() to a second full restart within 2 s.
            self->lastFullRestart_ = self->controlQueue_->now();
        }
        if (!running)
            return;
        self->restartChains(settings);
    });
}

void AudioIO::applySettingsChange()
{
    controlQueue_->post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        bool running;
        bool hasInputTap;
        AudioSettings settings;
        {
            std::lock_guard guard(self->lock_);
            running = self->running_;
            settings = self->settings_;
            hasInputTap = self->output_ && self->output_->hasInputTap;
        }
        if (!running)
            return;
        const AudioRoute route = self->resolveRoute(settings);
        const AudioProcessingPlan plan = AudioRoutePolicy::plan(route, settings);
        // Same kind of chain as now: new texts and a new plan are enough and the sound is not
        // interrupted. Otherwise the streams must be reopened. After a voice-processing start that
        // failed, the plan asks for it while the output has no tap, so a settings change tries it
        // again.
        if (plan.useVoiceProcessing == hasInputTap)
            self->applyPlan(plan, route);
        else
            self->restartAll();
    });
}

AudioIO::DeviceChoice AudioIO::desiredDevices()
{
    // Works out what the present settings and device list lead to without opening or changing a
    // stream. A missing device leaves its identifier empty and gets a display name only.
    const AudioRoute route = resolveRoute(settings());
    DeviceChoice choice;
    if (route.input) {
        choice.inputID = route.input->id;
        choice.inputName = route.input->name;
    } else {
        choice.inputName = MediaTexts::none;
    }
    if (route.output) {
        choice.outputUID = route.output->id;
        choice.outputName = route.output->name;
    } else {
        choice.outputName = MediaTexts::standardOutput;
    }
    choice.inputFallback = route.inputFallback;
    choice.outputFallback = route.outputFallback;
    return choice;
}

// Returns the new choice if a restart was posted and nothing if the engine is stopped or the
// devices are already the right ones. The restart runs later on the control queue, so the old
// streams may still be open on return.
std::optional<AudioIO::DeviceChoice> AudioIO::followSystemDevices()
{
    std::optional<std::string> inputInUse;
    std::optional<std::string> outputInUse;
    {
        std::lock_guard guard(lock_);
        if (!running_)
            return std::nullopt;
        // A microphone or speaker that failed to start is not in use, whatever the statistics
        // still name: the devices that are there now get another chance.
        if (stats_.captureRunning)
            inputInUse = stats_.inputDeviceID;
        if (output_)
            outputInUse = stats_.outputDeviceUID;
    }
    DeviceChoice choice = desiredDevices();
    // An absent choice (no microphone at all) is no reason to restart.
    const bool inputChanged = choice.inputID && choice.inputID != inputInUse;
    // An empty value for the device in use differs from any chosen one, so a speaker that failed
    // to start leads to a restart as soon as a device is there to choose.
    const bool outputChanged = choice.outputUID && choice.outputUID != outputInUse;
    if (!inputChanged && !outputChanged)
        return std::nullopt;
    restartAll();
    return choice;
}

// ---- Output rebuilds

void AudioIO::scheduleOutputRebuild(Duration delay)
{
    std::uint64_t generation;
    {
        std::lock_guard guard(lock_);
        // Each call makes the earlier tasks obsolete, so a burst ends in one rebuild. With a delay
        // of 500 ms and calls at 0, 100 and 300 ms, the tasks at 500 and 600 ms find a newer
        // number and return, and the one at 800 ms does the work.
        generation = ++outputGeneration_;
    }
    controlQueue_->postAfter(delay, [weak = weak_from_this(), generation] {
        if (auto self = weak.lock())
            self->runOutputRebuild(generation);
    });
}

void AudioIO::runOutputRebuild(std::uint64_t generation)
{
    bool hasInputTap;
    bool restartedLately;
    AudioSettings settings;
    const SteadyTime now = controlQueue_->now();
    {
        std::lock_guard guard(lock_);
        // The number also goes up in stop() and when startChains() builds separate streams, so a
        // rebuild meant for an older state ends here.
        if (outputGeneration_ != generation || !running_)
            return;
        settings = settings_;
        hasInputTap = output_ && output_->hasInputTap;
        restartedLately = restartedRecently(now);
    }
    if (!hasInputTap) {
        // Capture chain: only the output is replaced; the microphone keeps running.
        stopOutput();
        startOutput(resolveRoute(settings));
        return;
    }
    // The voice-processing chain ties microphone and speaker together: rebuild both, but at
    // most once every 2 s, however often the devices change.
    if (restartedLately)
        return;
    {
        std::lock_guard guard(lock_);
        // Written before the restart, as in restartAll(), so reports from the streams being
        // reopened already fall into the 2 s.
        lastFullRestart_ = now;
    }
    restartChains(settings);
}

void AudioIO::observeConfigurationChanges(Observer observer)
{
    // The old flag is cleared before it is let go: handlers of the old streams still hold it and
    // would otherwise go on reporting.
    if (configObserver_)
        configObserver_->store(false);
    configObserver_ = std::move(observer);
    configObserver_->store(true);
}

AudioBackend::ChangeHandler AudioIO::configurationHandler(const Observer& observer)
{
    // The flag is looked at first, so a retired stream's report ends without touching the engine.
    // The handler shares ownership of the flag and can be called after the engine is gone.
    return [weak = weak_from_this(), observer] {
        if (!observer->load())
            return;
        if (auto self = weak.lock())
            self->configurationChanged();
    };
}

void AudioIO::configurationChanged()
{
    {
        std::lock_guard guard(lock_);
        ++stats_.outputRestarts;
    }
    // Device changes tend to come in bursts; the wait lets them settle, and each further report
    // starts it anew.
    scheduleOutputRebuild(500ms);
}

} // namespace rz
