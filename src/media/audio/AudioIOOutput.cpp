// The speaker side of AudioIO: the capture chain's playback stream, play(), and the test
// chime.
#include "media/audio/AudioIO.h"

#include "media/MediaTexts.h"
#include "platform/audio/PulseAudioBackend.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rz {

namespace {

using namespace std::chrono_literals;

constexpr double testSoundRate = 44100;

} // namespace

AudioIO::Output::Output(std::unique_ptr<OutputStream> player, std::unique_ptr<CaptureStream> tap,
                        std::shared_ptr<VoiceProcessor> processor)
    : player(std::move(player)), tap(std::move(tap)), processor(std::move(processor)), hasInputTap(this->tap != nullptr)
{
}

void AudioIO::Output::stop()
{
    if (tap)
        tap->stop();
    if (player)
        player->stop();
}

void AudioIO::startOutput(const AudioRoute& route)
{
    const AudioDeviceList list = devices_.list();
    const auto defaultOutput = list.defaultOutput();
    std::string reportedName = defaultOutput ? defaultOutput->name : std::string(MediaTexts::standardOutput);
    std::optional<std::string> reportedID = defaultOutput ? std::optional(defaultOutput->id) : std::nullopt;
    double rate;
    {
        std::lock_guard guard(lock_);
        rate = formatRate_;
    }

    auto observer = std::make_shared<std::atomic<bool>>(false);
    std::string error;
    std::unique_ptr<OutputStream> player;
    if (route.output && !route.outputIsDefault && !route.output->sinkName.empty()) {
        player = backend_->openOutput(route.output->sinkName, rate, configurationHandler(observer), nullptr, error);
        if (player) {
            reportedName = route.output->name;
            reportedID = route.output->id;
        } else {
            notice(MediaTexts::speakerFallback(route.output->name, reportedName));
        }
    }
    // The default by its name, so that what the statistics name is what plays even if the
    // default changes meanwhile (a change is followed through followSystemDevices()).
    if (!player)
        player = backend_->openOutput(defaultOutput ? defaultOutput->sinkName : "", rate, configurationHandler(observer),
                                      nullptr, error);

    if (!player) {
        bool retry;
        {
            std::lock_guard guard(lock_);
            stats_.lastError = MediaTexts::speakerNotStarting(error);
            ++outputRetries_;
            retry = outputRetries_ <= 3 && running_;
        }
        if (retry)
            scheduleOutputRebuild(1s);
        return;
    }

    std::shared_ptr<Output> previous;
    {
        std::lock_guard guard(lock_);
        previous = replaceOutputLocked(std::make_shared<Output>(std::move(player)));
        stats_.outputDeviceUID = reportedID;
        stats_.outputDevice = reportedName;
        outputRetries_ = 0;
        if (stats_.lastError && MediaTexts::isSpeakerError(*stats_.lastError))
            stats_.lastError.reset();
        queuedBuffers_ = 0;
        outputBacklogFrames_ = 0;
        lastPlayedAt_ = controlQueue_->now();
    }
    if (previous)
        previous->stop();
    observeConfigurationChanges(observer);
}

void AudioIO::play(const Frame& frame)
{
    const std::span<const std::int16_t> samples = frame.samples;
    if (samples.empty())
        return;
    double sum = 0;
    for (std::int16_t s : samples) {
        const double x = s / 32768.0;
        sum += x * x;
    }
    const auto rms = float(std::sqrt(sum / double(samples.size())));
    const SteadyTime now = controlQueue_->now();

    std::shared_ptr<Output> output;
    bool muted;
    {
        std::unique_lock guard(lock_);
        farLevel_ = std::max(farLevel_, rms);
        if (queuedBuffers_ > 6 && lastPlayedAt_ < now - 1s && output_) {
            // Nothing has left the queue for a second: the device stalled. Rebuild it and let
            // this frame go (it would only wait behind the stuck ones).
            queuedBuffers_ = 0;
            lastPlayedAt_ = now;
            ++stats_.outputRestarts;
            guard.unlock();
            scheduleOutputRebuild(100ms);
            return;
        }
        if (!running_ || !output_ || queuedBuffers_ > 6 || frame.sampleRate != formatRate_ || trimOutputBacklogLocked()) {
            ++stats_.buffersDropped;
            return;
        }
        ++queuedBuffers_;
        muted = outputMuted_;
        output = output_;
    }
    std::vector<float> buffer(samples.size(), 0.0f);
    if (!muted)
        std::transform(samples.begin(), samples.end(), buffer.begin(), [](std::int16_t s) { return float(s) / 32768.0f; });
    output->player->schedule(std::move(buffer), [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->bufferFinished();
    });
}

bool AudioIO::trimOutputBacklogLocked()
{
    // Frames come exactly as fast as the device plays them, so frames that piled up (the
    // device started late, the playout clock caught up after a stall) would wait for good.
    // Once more than one frame has been waiting at every frame for half a second, one frame
    // is let go.
    lowestOutputBacklog_ = outputBacklogFrames_ == 0 ? queuedBuffers_ : std::min(lowestOutputBacklog_, queuedBuffers_);
    if (++outputBacklogFrames_ < backlogFrames)
        return false;
    outputBacklogFrames_ = 0;
    return lowestOutputBacklog_ > 1;
}

void AudioIO::bufferFinished()
{
    const SteadyTime now = controlQueue_->now();
    std::lock_guard guard(lock_);
    queuedBuffers_ = std::max(0, queuedBuffers_ - 1);
    ++stats_.buffersPlayed;
    lastPlayedAt_ = now;
}

// ---- The test chime

std::vector<float> AudioIO::testSoundSamples()
{
    struct Note {
        double start;
        double frequency;
    };
    constexpr Note notes[] = {{0.0, 523.25}, {0.45, 392.0}};
    constexpr double twoPi = 2 * std::numbers::pi;
    std::vector<float> samples(70560, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / testSoundRate;
        double sum = 0;
        for (const Note& note : notes) {
            if (t < note.start)
                continue;
            const double u = t - note.start;
            const double envelope = std::min(u / 0.01, 1.0) * std::exp(-3 * u);
            sum += envelope * (std::sin(twoPi * note.frequency * u) + 0.3 * std::sin(twoPi * 2 * note.frequency * u));
        }
        samples[i] = float(0.35 * sum);
    }
    return samples;
}

std::string AudioIO::playTestSound(const std::optional<std::string>& outputUID)
{
    return playTestSound(*PulseAudioBackend::system(), outputUID);
}

std::string AudioIO::playTestSound(AudioBackend& backend, const std::optional<std::string>& outputUID)
{
    const AudioDeviceList list = AudioDevices(backend.soundServer()).list();
    const auto defaultOutput = list.defaultOutput();
    const std::string defaultName = defaultOutput ? defaultOutput->name : std::string(MediaTexts::standardOutput);
    std::vector<float> samples = testSoundSamples();
    if (outputUID) {
        const auto device = list.device(*outputUID);
        if (device && device->outputChannels > 0 && !device->sinkName.empty()
            && !backend.playDetached(device->sinkName, testSoundRate, samples, 2000ms))
            return device->name;
    }
    // Any failure with the chosen device quietly leaves the default output.
    if (auto error = backend.playDetached("", testSoundRate, std::move(samples), 2000ms))
        return MediaTexts::testSoundFailed(*error);
    return defaultName;
}

} // namespace rz
