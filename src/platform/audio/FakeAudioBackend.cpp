/*
 * Simulates a sound server in memory. One mutex-guarded Shared holds the device list, the injected
 * refusals, the open streams and the record of what was played; the backend and every stream or
 * server object it hands out point to it. Opening a stream resolves a device name, files a record
 * under a fresh id and returns a small handle that erases the record on stop. Microphone feeds,
 * rendering and device changes come from the test: each collects handlers and data under the lock,
 * then calls them after releasing it, so a handler may call back into the backend without
 * deadlock.
 */
#include "platform/audio/FakeAudioBackend.h"

#include "platform/audio/PulseErrorText.h"
#include "platform/audio/ScheduledBlocks.h"

#include <pulse/def.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

namespace rz {

namespace {

const char* const refusedDevice = "Gerät verweigert den Zugriff";

// Linear interpolation between two rates, carrying its read position across blocks.
struct RateChange {
    // Where the next output sample is read, relative to the carried sample `last`: 0 is that
    // sample, 1 the first sample of the coming block.
    double position = 0;
    // Last input sample of the previous block, 0 before the first one, so interpolation has a left
    // neighbour across the block border.
    float last = 0;

    // From 48000 to 24000 the step is 2: a block of 5 samples is read at 0, 2 and 4, giving 3
    // samples, and the next block starts at 6 - 5 = 1. Without that carry each block would restart
    // its phase and the total length would drift.
    std::vector<float> process(std::span<const float> input, double from, double to)
    {
        // Unknown rates and rates less than 1 Hz apart pass through unchanged, leaving the carried
        // position and sample as they were.
        if (from <= 0 || to <= 0 || std::abs(from - to) < 1)
            return {input.begin(), input.end()};
        std::vector<float> buffer;
        buffer.reserve(input.size() + 1);
        buffer.push_back(last);
        buffer.insert(buffer.end(), input.begin(), input.end());
        const double step = from / to;
        // Reading stops before the last buffer element, so `i + 1` below stays inside. An empty
        // block gives end 0, hence no output and an unchanged position.
        const double end = double(buffer.size() - 1);
        std::vector<float> out;
        double p = position;
        while (p < end) {
            const auto i = std::size_t(p);
            const double f = p - double(i);
            out.push_back(float(buffer[i] * (1 - f) + buffer[i + 1] * f));
            p += step;
        }
        // May be well above 0 when the step is large; a short next block can then yield no sample
        // at all and only move the position on.
        position = p - end;
        last = buffer.back();
        return out;
    }
};

} // namespace

// Everything below except the underrun counters is read and written with `mutex` held. The mutex
// is not recursive, so no handler may be called, and no handler's captures should be destroyed,
// while it is locked.
struct FakeAudioBackend::Shared {
    struct Capture {
        // The resolved device name, even when the stream was opened on the default; changeDevice()
        // matches against it.
        std::string source;
        StreamFormat format;
        int deviceChannels = 1;
        BufferHandler onBuffer;
        ChangeHandler onChange;
        // Kept per stream, since two streams may ask for different rates and each needs its own
        // read position.
        RateChange rateChange;
    };
    struct Output {
        std::string sink;
        double rate = 0;
        ChangeHandler onChange;
        OutputStream::RenderTap onRender;
        // Filled only when consumeImmediately is off; render() empties it.
        ScheduledBlocks queue;
        // Kept by the stream too, which still tells it once stopped, as a real one does.
        std::shared_ptr<std::atomic<std::size_t>> underruns = std::make_shared<std::atomic<std::size_t>>(0);
    };

    Options options;
    mutable std::mutex mutex;
    SoundServerState state;
    bool reachable = true;
    std::set<std::string> refused;
    bool voiceProcessing = true;
    int outputFailures = 0;
    int captureStarts = 0;
    int outputStarts = 0;
    // One counter for device indexes and stream ids. As it only grows, the maps below iterate in
    // the order the streams were opened. After withDevices() the microphone has 1, the speaker 2,
    // its monitor 3, and the first stream gets 4.
    std::uint64_t nextID = 1;
    std::map<std::uint64_t, std::shared_ptr<Capture>> captures;
    std::map<std::uint64_t, std::shared_ptr<Output>> outputs;
    std::vector<float> played;
    std::vector<DetachedSound> detached;

    // Monitors are skipped, so asking for one by name finds nothing. The result points into the
    // list and holds only while the mutex is held and the list is unchanged.
    const SoundServerState::Endpoint* find(const std::vector<SoundServerState::Endpoint>& list, const std::string& name) const
    {
        for (const auto& endpoint : list)
            if (endpoint.name == name && !endpoint.isMonitor)
                return &endpoint;
        return nullptr;
    }
    // The endpoint a stream on `name` (empty: the default) opens on, or nothing and `error`;
    // a missing server or device in the words of the PulseAudio backend.
    const SoundServerState::Endpoint* resolve(const std::vector<SoundServerState::Endpoint>& list,
                                              const std::string& name, const std::string& fallback,
                                              std::string& error) const
    {
        if (!reachable) {
            error = pulseErrorText(PA_ERR_CONNECTIONREFUSED);
            return nullptr;
        }
        // Only an empty name falls back to the default. A default that names an absent device is
        // not replaced by another one: the open fails with "no entity", as it does for an unknown
        // explicit name.
        const SoundServerState::Endpoint* endpoint = find(list, name.empty() ? fallback : name);
        // Without a default a server still plays on some device: its first.
        if (!endpoint && name.empty() && fallback.empty())
            for (const auto& e : list)
                if (!e.isMonitor) {
                    endpoint = &e;
                    break;
                }
        if (!endpoint) {
            error = pulseErrorText(PA_ERR_NOENTITY);
            return nullptr;
        }
        // Checked on the resolved name, so refusing the default device also fails streams opened
        // with an empty name.
        if (refused.count(endpoint->name)) {
            error = refusedDevice;
            return nullptr;
        }
        return endpoint;
    }
};

namespace {

// Reports the device list as a copy taken under the lock. Volumes are not modelled: reading gives
// 1.0 and setting is dropped. The watch callback is dropped too, so device changes reach the
// engine through the streams' change handlers or a new state() call.
class FakeServer : public SoundServer {
public:
    explicit FakeServer(std::shared_ptr<FakeAudioBackend::Shared> shared) : shared_(std::move(shared)) {}

    std::optional<SoundServerState> state() override
    {
        std::lock_guard guard(shared_->mutex);
        if (!shared_->reachable)
            return std::nullopt;
        return shared_->state;
    }
    std::optional<double> sourceVolume(const std::string&) override { return 1.0; }
    void setSourceVolume(const std::string&, double) override {}
    std::unique_ptr<Watch> watch(std::function<void()>) override { return std::make_unique<Watch>(); }

private:
    std::shared_ptr<FakeAudioBackend::Shared> shared_;
};

class FakeCapture : public CaptureStream {
public:
    FakeCapture(std::shared_ptr<FakeAudioBackend::Shared> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
    ~FakeCapture() override { stop(); }
    void stop() override
    {
        // Declared before the guard, so it is destroyed after the unlock. The handlers it holds
        // may own objects whose destructors call into this backend, which would deadlock under the
        // lock. A second stop(), such as the destructor's, finds no record and does nothing.
        std::shared_ptr<FakeAudioBackend::Shared::Capture> gone; // released after the lock
        std::lock_guard guard(shared_->mutex);
        auto it = shared_->captures.find(id_);
        if (it == shared_->captures.end())
            return;
        gone = std::move(it->second);
        shared_->captures.erase(it);
    }

private:
    std::shared_ptr<FakeAudioBackend::Shared> shared_;
    std::uint64_t id_;
};

class FakeOutput : public OutputStream {
public:
    FakeOutput(std::shared_ptr<FakeAudioBackend::Shared> shared, std::uint64_t id,
               std::shared_ptr<std::atomic<std::size_t>> underruns)
        : shared_(std::move(shared)), id_(id), underruns_(std::move(underruns))
    {
    }
    ~FakeOutput() override { stop(); }

    // Reads the shared counter without the mutex; it stays valid after stop() has erased the
    // record.
    std::size_t underruns() const override { return underruns_->load(); }

    // Either queues the block for render() or plays it on the spot. A stopped stream or an empty
    // block returns early, and its completion is not run.
    void schedule(std::vector<float> samples, Completion completion) override
    {
        RenderTap tap;
        {
            std::lock_guard guard(shared_->mutex);
            auto it = shared_->outputs.find(id_);
            if (it == shared_->outputs.end() || samples.empty())
                return;
            if (!shared_->options.consumeImmediately) {
                it->second->queue.push(std::move(samples), std::move(completion));
                return;
            }
            shared_->played.insert(shared_->played.end(), samples.begin(), samples.end());
            // Copied out so that it can run after the unlock, even if the stream is stopped
            // meanwhile.
            tap = it->second->onRender;
        }
        if (tap)
            tap(samples, std::chrono::nanoseconds(0));
        // Runs inside schedule() on the caller's thread. A completion that schedules the next
        // block therefore recurses, and goes on until it stops scheduling.
        if (completion)
            completion();
    }

    void stop() override
    {
        // As in FakeCapture::stop(), destroyed after the unlock. Blocks still queued leave with
        // the record, so a later render() no longer finds them.
        std::shared_ptr<FakeAudioBackend::Shared::Output> gone; // released after the lock
        std::lock_guard guard(shared_->mutex);
        auto it = shared_->outputs.find(id_);
        if (it == shared_->outputs.end())
            return;
        gone = std::move(it->second);
        shared_->outputs.erase(it);
    }

private:
    std::shared_ptr<FakeAudioBackend::Shared> shared_;
    std::uint64_t id_;
    std::shared_ptr<std::atomic<std::size_t>> underruns_;
};

// Leaves the index and the monitor flag to the caller, which takes the index from the shared
// counter under the lock.
SoundServerState::Endpoint endpoint(const std::string& name, const std::string& description, int channels,
                                    std::uint32_t rate, const std::map<std::string, std::string>& properties)
{
    SoundServerState::Endpoint e;
    e.name = name;
    e.description = description;
    e.channels = channels;
    e.rate = rate;
    e.driver = "fake";
    e.properties = properties;
    return e;
}

} // namespace

FakeAudioBackend::FakeAudioBackend(Options options) : shared_(std::make_shared<Shared>())
{
    shared_->options = options;
}

FakeAudioBackend::~FakeAudioBackend() = default;

std::shared_ptr<FakeAudioBackend> FakeAudioBackend::withDevices()
{
    return withDevices(Options{});
}

std::shared_ptr<FakeAudioBackend> FakeAudioBackend::withDevices(Options options)
{
    auto backend = std::make_shared<FakeAudioBackend>(options);
    backend->addMicrophone("fake_mic", "Mikrofon", 1, 48000);
    backend->addSpeaker("fake_speaker", "Lautsprecher", 2, 48000);
    backend->setDefaultMicrophone("fake_mic");
    backend->setDefaultSpeaker("fake_speaker");
    return backend;
}

void FakeAudioBackend::setServerReachable(bool reachable)
{
    std::lock_guard guard(shared_->mutex);
    shared_->reachable = reachable;
}

// A name already in use is not rejected; lookups then find the entry added first.
void FakeAudioBackend::addSpeaker(const std::string& sinkName, const std::string& description, int channels,
                                  std::uint32_t rate, const std::map<std::string, std::string>& properties)
{
    std::lock_guard guard(shared_->mutex);
    auto& sinks = shared_->state.sinks;
    auto e = endpoint(sinkName, description, channels, rate, properties);
    e.index = std::uint32_t(shared_->nextID++);
    sinks.push_back(e);
    // Every sink has its monitor, as on a real server; it is never a microphone.
    auto monitor = endpoint(sinkName + ".monitor", "Monitor of " + description, channels, rate, {});
    monitor.index = std::uint32_t(shared_->nextID++);
    monitor.isMonitor = true;
    shared_->state.sources.push_back(monitor);
}

void FakeAudioBackend::addMicrophone(const std::string& sourceName, const std::string& description, int channels,
                                     std::uint32_t rate, const std::map<std::string, std::string>& properties)
{
    std::lock_guard guard(shared_->mutex);
    auto e = endpoint(sourceName, description, channels, rate, properties);
    e.index = std::uint32_t(shared_->nextID++);
    shared_->state.sources.push_back(e);
}

// Drops a speaker's monitor along with it and moves the default to the first device left, or to
// none. A refusal set for the name stays, so it still applies if the device is added again.
void FakeAudioBackend::remove(const std::string& name)
{
    std::lock_guard guard(shared_->mutex);
    auto& state = shared_->state;
    std::erase_if(state.sinks, [&](const auto& e) { return e.name == name; });
    std::erase_if(state.sources, [&](const auto& e) { return e.name == name || e.name == name + ".monitor"; });
    if (state.defaultSink == name)
        state.defaultSink = state.sinks.empty() ? "" : state.sinks.front().name;
    if (state.defaultSource == name) {
        state.defaultSource.clear();
        // Monitors cannot become the default microphone: removing the only microphone while a
        // speaker exists leaves the default empty, though its monitor is still in the list.
        for (const auto& e : state.sources)
            if (!e.isMonitor) {
                state.defaultSource = e.name;
                break;
            }
    }
}

// The name is not checked. An unknown one makes opens on the default fail, while an empty one lets
// them take the first device. Streams already open keep their device.
void FakeAudioBackend::setDefaultSpeaker(const std::string& sinkName)
{
    std::lock_guard guard(shared_->mutex);
    shared_->state.defaultSink = sinkName;
}

void FakeAudioBackend::setDefaultMicrophone(const std::string& sourceName)
{
    std::lock_guard guard(shared_->mutex);
    shared_->state.defaultSource = sourceName;
}

// Affects later opens and detached sounds; a stream already open on the device goes on.
void FakeAudioBackend::refuse(const std::string& name, bool refused)
{
    std::lock_guard guard(shared_->mutex);
    if (refused)
        shared_->refused.insert(name);
    else
        shared_->refused.erase(name);
}

void FakeAudioBackend::setVoiceProcessingAvailable(bool available)
{
    std::lock_guard guard(shared_->mutex);
    shared_->voiceProcessing = available;
}

// Replaces the remaining count rather than adding to it; 0 cancels pending failures.
void FakeAudioBackend::failNextOutputs(int count)
{
    std::lock_guard guard(shared_->mutex);
    shared_->outputFailures = count;
}

std::vector<FakeAudioBackend::CaptureInfo> FakeAudioBackend::openCaptures() const
{
    std::lock_guard guard(shared_->mutex);
    std::vector<CaptureInfo> result;
    for (const auto& [id, capture] : shared_->captures)
        result.push_back({capture->source, capture->format});
    return result;
}

std::vector<FakeAudioBackend::OutputInfo> FakeAudioBackend::openOutputs() const
{
    std::lock_guard guard(shared_->mutex);
    std::vector<OutputInfo> result;
    for (const auto& [id, output] : shared_->outputs)
        result.push_back({output->sink, output->rate});
    return result;
}

// Counts successful opens and does not fall when a stream stops, so a test can tell a reopened
// stream from one that kept running.
int FakeAudioBackend::captureStarts() const
{
    std::lock_guard guard(shared_->mutex);
    return shared_->captureStarts;
}

int FakeAudioBackend::outputStarts() const
{
    std::lock_guard guard(shared_->mutex);
    return shared_->outputStarts;
}

std::size_t FakeAudioBackend::queuedBlocks() const
{
    std::lock_guard guard(shared_->mutex);
    std::size_t count = 0;
    for (const auto& [id, output] : shared_->outputs)
        count += output->queue.size();
    return count;
}

// With 480 samples at 48000, a stream asking for 16000 mono gets 160 frames, while one that asks
// for no format on a stereo device gets 480 frames, 960 interleaved values.
void FakeAudioBackend::feedMicrophone(std::span<const float> samples, double rate)
{
    std::vector<std::pair<BufferHandler, CaptureBuffer>> deliveries;
    {
        std::lock_guard guard(shared_->mutex);
        for (auto& [id, capture] : shared_->captures) {
            const bool ownRate = capture->format.rate <= 0;
            // A stream without a rate of its own gets the samples at the rate they came in, so
            // process() passes them through.
            const double outRate = ownRate ? rate : capture->format.rate;
            const int channels = capture->format.channels > 0 ? capture->format.channels : capture->deviceChannels;
            std::vector<float> mono = capture->rateChange.process(samples, rate, outRate);
            std::vector<float> interleaved;
            interleaved.reserve(mono.size() * std::size_t(channels));
            for (float x : mono)
                interleaved.insert(interleaved.end(), std::size_t(channels), x);
            deliveries.emplace_back(capture->onBuffer, CaptureBuffer::fromFloats(interleaved.data(), std::uint32_t(mono.size()),
                                                                                 channels, outRate));
        }
    }
    // A block too short to yield a converted sample is not delivered, but its stream's read
    // position has already moved on.
    for (auto& [handler, buffer] : deliveries)
        if (handler && buffer.frames > 0)
            handler(std::move(buffer));
}

// Bypasses the rate and channel conversion, so a test can send a block that differs from the
// format a stream asked for. An empty block is delivered as well.
void FakeAudioBackend::feedRaw(const CaptureBuffer& buffer)
{
    std::vector<BufferHandler> handlers;
    {
        std::lock_guard guard(shared_->mutex);
        for (auto& [id, capture] : shared_->captures)
            handlers.push_back(capture->onBuffer);
    }
    for (auto& handler : handlers)
        if (handler)
            handler(buffer);
}

// All queues are emptied first, then the handlers run stream by stream. A block scheduled from a
// completion is thus heard in the next render() at the earliest.
std::vector<float> FakeAudioBackend::render(std::size_t count)
{
    struct Delivery {
        OutputStream::RenderTap tap;
        std::vector<float> samples;
        std::vector<OutputStream::Completion> finished;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard guard(shared_->mutex);
        for (auto& [id, output] : shared_->outputs) {
            Delivery delivery{output->onRender, std::vector<float>(count), {}};
            const std::size_t filled = output->queue.fill(delivery.samples, delivery.finished);
            // Only the scheduled part is recorded: with 300 samples waiting and `count` 480,
            // `played` grows by 300 while the tap sees all 480, silence included. With several
            // streams, their parts follow one another and are not mixed.
            shared_->played.insert(shared_->played.end(), delivery.samples.begin(),
                                   delivery.samples.begin() + std::ptrdiff_t(filled));
            deliveries.push_back(std::move(delivery));
        }
    }
    for (auto& delivery : deliveries) {
        if (delivery.tap)
            delivery.tap(delivery.samples, std::chrono::nanoseconds(0));
        for (auto& completion : delivery.finished)
            completion();
    }
    // The front entry is the open stream with the lowest id. Without a stream the result is still
    // `count` samples, all silent.
    return deliveries.empty() ? std::vector<float>(count, 0.0f) : deliveries.front().samples;
}

void FakeAudioBackend::changeDevices()
{
    changeDevice("");
}

void FakeAudioBackend::runDry(std::size_t count)
{
    std::lock_guard guard(shared_->mutex);
    for (auto& [id, output] : shared_->outputs)
        *output->underruns += count;
}

// An empty name matches every stream. Handlers are copied first because one may close and reopen
// its stream, which changes the maps being walked here. Playback streams are told before
// microphone streams.
void FakeAudioBackend::changeDevice(const std::string& name)
{
    std::vector<ChangeHandler> handlers;
    {
        std::lock_guard guard(shared_->mutex);
        for (auto& [id, output] : shared_->outputs)
            if (name.empty() || output->sink == name)
                handlers.push_back(output->onChange);
        for (auto& [id, capture] : shared_->captures)
            if (name.empty() || capture->source == name)
                handlers.push_back(capture->onChange);
    }
    for (auto& handler : handlers)
        if (handler)
            handler();
}

std::vector<float> FakeAudioBackend::played() const
{
    std::lock_guard guard(shared_->mutex);
    return shared_->played;
}

void FakeAudioBackend::clearPlayed()
{
    std::lock_guard guard(shared_->mutex);
    shared_->played.clear();
}

std::vector<FakeAudioBackend::DetachedSound> FakeAudioBackend::detachedSounds() const
{
    std::lock_guard guard(shared_->mutex);
    return shared_->detached;
}

std::shared_ptr<SoundServer> FakeAudioBackend::soundServer()
{
    return std::make_shared<FakeServer>(shared_);
}

// On failure `error` is set and nothing is recorded; on success `error` is left untouched. The
// resolved name is stored, so changing the default later does not move the stream.
std::unique_ptr<CaptureStream> FakeAudioBackend::openCapture(const std::string& source, StreamFormat format,
                                                             BufferHandler onBuffer, ChangeHandler onChange,
                                                             std::string& error)
{
    std::lock_guard guard(shared_->mutex);
    const auto* endpoint = shared_->resolve(shared_->state.sources, source, shared_->state.defaultSource, error);
    if (!endpoint)
        return nullptr;
    auto capture = std::make_shared<Shared::Capture>();
    capture->source = endpoint->name;
    capture->format = format;
    // At least one channel, as feedMicrophone() repeats each sample this many times when the
    // stream asked for no channel count.
    capture->deviceChannels = std::max(1, endpoint->channels);
    capture->onBuffer = std::move(onBuffer);
    capture->onChange = std::move(onChange);
    const std::uint64_t id = shared_->nextID++;
    shared_->captures.emplace(id, std::move(capture));
    ++shared_->captureStarts;
    return std::make_unique<FakeCapture>(shared_, id);
}

std::unique_ptr<OutputStream> FakeAudioBackend::openOutput(const std::string& sink, double rate, ChangeHandler onChange,
                                                           OutputStream::RenderTap onRender, std::string& error)
{
    std::lock_guard guard(shared_->mutex);
    const auto* endpoint = shared_->resolve(shared_->state.sinks, sink, shared_->state.defaultSink, error);
    if (!endpoint)
        return nullptr;
    // Comes after resolving, so an open that fails for a missing or refused device does not use up
    // one of the injected failures.
    if (shared_->outputFailures > 0) {
        --shared_->outputFailures;
        error = "Ausgabe startet nicht";
        return nullptr;
    }
    auto output = std::make_shared<Shared::Output>();
    output->sink = endpoint->name;
    output->rate = rate;
    output->onChange = std::move(onChange);
    output->onRender = std::move(onRender);
    const std::uint64_t id = shared_->nextID++;
    // Taken before `output` is moved into the map, after which the pointer is empty.
    auto underruns = output->underruns;
    shared_->outputs.emplace(id, std::move(output));
    ++shared_->outputStarts;
    return std::make_unique<FakeOutput>(shared_, id, std::move(underruns));
}

// Creates no stream: the sound appears only in detachedSounds(), not in played(), render() or the
// start count, and it does not use up an injected failure. The time to keep it is ignored.
std::optional<std::string> FakeAudioBackend::playDetached(const std::string& sink, double rate, std::vector<float> samples,
                                                          std::chrono::milliseconds)
{
    std::lock_guard guard(shared_->mutex);
    std::string error;
    const auto* endpoint = shared_->resolve(shared_->state.sinks, sink, shared_->state.defaultSink, error);
    if (!endpoint)
        return error;
    shared_->detached.push_back({endpoint->name, rate, std::move(samples)});
    return std::nullopt;
}

std::unique_ptr<VoiceProcessor> FakeAudioBackend::makeVoiceProcessor(int rate)
{
    {
        // The lock ends with this block, so the base class builds the real processor without it.
        std::lock_guard guard(shared_->mutex);
        if (!shared_->voiceProcessing)
            return nullptr;
    }
    return AudioBackend::makeVoiceProcessor(rate);
}

} // namespace rz
