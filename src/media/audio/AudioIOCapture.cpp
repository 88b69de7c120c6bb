// The microphone side of AudioIO: capture sessions, reading the device's channels, rate
// conversion, processing and cutting into frames.
#include "media/audio/AudioIO.h"

#include "media/MediaTexts.h"


#include <algorithm>
#include <cmath>
#include <cstring>

namespace rz {

namespace {

// One sample of `size` bytes at `at` (bounds checked by the caller).
float readSample(const std::uint8_t* at, int size, bool isFloat, int bits, bool alignedHigh)
{
    // Bytes are copied with memcpy because a sample may start at an unaligned address. A float of
    // any size but 4 or 8 bytes reads as 0, so it is heard as silence.
    if (isFloat) {
        if (size == 4) {
            float value;
            std::memcpy(&value, at, 4);
            return value;
        }
        if (size == 8) {
            double value;
            std::memcpy(&value, at, 8);
            return float(value);
        }
        return 0;
    }
    switch (size) {
    // Full scale is -1 to just under 1: -32768 gives -1.0 and 32767 gives about 0.99997.
    case 2: {
        std::int16_t value;
        std::memcpy(&value, at, 2);
        return float(value) / 32768.0f;
    }
    // The three bytes fill the top of the word, so the shift back by 8 carries the sign down: FF
    // FF FF becomes -1, not 16777215.
    case 3: {
        // Little-endian, sign taken from the top byte.
        const std::int32_t value = std::int32_t(std::uint32_t(at[0]) << 8 | std::uint32_t(at[1]) << 16
                                                | std::uint32_t(at[2]) << 24)
                                   >> 8;
        return float(value) / 8388608.0f;
    }
    case 4: {
        std::uint32_t raw;
        std::memcpy(&raw, at, 4);
        // Samples narrower than 32 bits sit in the low bits unless the device says otherwise.
        if (bits >= 1 && bits <= 31 && !alignedHigh)
            raw <<= (32 - bits);
        // With 24 bits in the low part, 0x00800000 was shifted to 0x80000000 and gives -1.0, the
        // same full scale as a true 32-bit sample.
        return float(double(std::int32_t(raw)) / 2147483648.0);
    }
    default: return 0;
    }
}

} // namespace

// ---- Sessions

std::optional<AudioIO::CaptureDevice> AudioIO::captureDevice(const AudioDeviceList& list, const std::string& id)
{
    // `id` may be the catalogue's id or the server's source name; the first device that matches
    // and can record wins.
    for (const AudioDeviceInfo& device : list.devices)
        if (device.inputChannels > 0 && !device.sourceName.empty() && (device.id == id || device.sourceName == id))
            return CaptureDevice{device.id, device.name, device.sourceName};
    return std::nullopt;
}

std::optional<AudioIO::CaptureDevice> AudioIO::defaultCaptureDevice(const AudioDeviceList& list)
{
    auto device = list.defaultInput();
    if (!device || device->inputChannels <= 0 || device->sourceName.empty())
        return std::nullopt;
    return CaptureDevice{device->id, device->name, device->sourceName};
}

// Tries the routed microphone, or the default when the route names none or it is no longer listed.
// If that one does not open, the default gets one more try; failing that, the error stays in the
// statistics.
void AudioIO::startCapture(const AudioRoute& route)
{
    const AudioDeviceList list = devices_.list();
    std::optional<CaptureDevice> device;
    if (route.input)
        device = captureDevice(list, route.input->id);
    if (!device)
        device = defaultCaptureDevice(list);
    if (!device) {
        std::lock_guard guard(lock_);
        stats_.lastError = std::string(MediaTexts::noMicrophone);
        return;
    }
    if (startSession(*device))
        return;
    // The list is read afresh, since the default may have changed meanwhile. A default that is the
    // device just tried is not opened twice.
    const auto fallback = defaultCaptureDevice(devices_.list());
    if (fallback && fallback->uid != device->uid && startSession(*fallback)) {
        notice(MediaTexts::microphoneFallback(device->name, fallback->name));
        return;
    }
    std::lock_guard guard(lock_);
    stats_.lastError = MediaTexts::microphoneNotStarting(device->name);
}

// The weak pointer keeps waiting blocks from holding the engine alive; blocks that come up after
// its end are dropped.
AudioBackend::BufferHandler AudioIO::captureHandler()
{
    // The server's thread only copies; everything else happens on the capture queue.
    return [weak = weak_from_this(), queue = captureQueue_](CaptureBuffer buffer) {
        queue->post([weak, buffer = std::move(buffer)] {
            if (auto self = weak.lock())
                self->captureOutput(buffer);
        });
    };
}

// Opens the new stream before touching the old one, so a failure returns false with the former
// session and its statistics unchanged.
bool AudioIO::startSession(const CaptureDevice& device)
{
    std::string error;
    // This flag belongs to one session. It turns false when a later session takes over, and a late
    // change callback or a waiting recovery of the old stream then does nothing.
    auto observer = std::make_shared<std::atomic<bool>>(true);
    auto onChange = [weak = weak_from_this(), observer] {
        if (!observer->load())
            return;
        if (auto self = weak.lock())
            self->captureLost(observer);
    };
    std::unique_ptr<CaptureStream> session = backend_->openCapture(device.sourceName, {}, captureHandler(), onChange, error);
    if (!session)
        return false;
    if (captureObserver_)
        captureObserver_->store(false);
    captureObserver_ = observer;
    // The catalogue is read before `lock_` is taken, because the read may wait for the sound
    // server.
    const auto info = devices_.list().device(device.uid);
    // Locals are destroyed in reverse order, so declaring this before the guard lets the mutex go
    // first and closes the old stream afterwards.
    std::unique_ptr<CaptureStream> previous; // released after the lock
    std::lock_guard guard(lock_);
    previous = std::exchange(capture_, std::move(session));
    stats_.captureRunning = true;
    stats_.inputDevice = device.name;
    stats_.inputDeviceID = device.uid;
    if (info) {
        stats_.inputKind = MediaTexts::deviceKind(info->kind);
        stats_.inputChannels = info->inputChannels;
        stats_.hardwareInputVolume = info->hasHardwareInputVolume;
    }
    // An error about something other than the microphone stays, as this success says nothing about
    // it.
    if (stats_.lastError && MediaTexts::isMicrophoneError(*stats_.lastError))
        stats_.lastError.reset();
    return true;
}

// The sound server moved the microphone stream elsewhere or ended it (the device went, the
// server restarted). The capture chain would otherwise run on without a microphone, or on
// one it does not name: restart the chains, unless a restart happened within 2 s anyway
// (a device watcher usually brings one).
void AudioIO::captureLost(const Observer& observer)
{
    controlQueue_->postAfter(std::chrono::milliseconds(500), [weak = weak_from_this(), observer] {
        if (auto self = weak.lock())
            self->runCaptureRecovery(observer);
    });
}

void AudioIO::runCaptureRecovery(const Observer& observer)
{
    // Checked again, since another session may have replaced this one during the 500 ms wait.
    if (!observer->load())
        return;
    const SteadyTime now = controlQueue_->now();
    AudioSettings settings;
    {
        std::lock_guard guard(lock_);
        // A chain with its own input tap does not use this stream, so its loss needs no restart. A
        // stream lost 0.2 s after a full restart gets here at about 0.7 s, within the 2 s, and is
        // left alone.
        if (!running_ || (output_ && output_->hasInputTap) || restartedRecently(now))
            return;
        settings = settings_;
        // Noted under the same lock as the check, so that a rebuild asking next already sees this
        // restart.
        lastFullRestart_ = now;
    }
    restartChains(settings);
}

// ---- Blocks

void AudioIO::captureOutput(const CaptureBuffer& buffer)
{
    int setting;
    {
        std::lock_guard guard(lock_);
        setting = settings_.inputChannel;
    }
    auto extracted = extractChannel(buffer, setting);
    if (!extracted || extracted->samples.empty())
        return;
    {
        // Each block overwrites the catalogue's channel count with what the stream really
        // delivers. The scope must end before handleInput(), which takes `lock_` itself.
        std::lock_guard guard(lock_);
        stats_.inputSampleRate = extracted->rate;
        stats_.inputChannels = extracted->channels;
        stats_.usedChannel = extracted->description;
    }
    handleInput(extracted->samples, extracted->rate);
}

std::optional<AudioIO::ChannelSamples> AudioIO::extractChannel(const CaptureBuffer& buffer, int setting)
{
    // Written as !(rate > 0) so that NaN is refused as well as zero and negative rates.
    if (buffer.frames == 0 || buffer.data.empty() || !(buffer.sampleRate > 0) || !std::isfinite(buffer.sampleRate))
        return std::nullopt;
    const int channels = std::max(1, buffer.channelsPerFrame);
    std::int64_t bytesPerFrame = buffer.bytesPerFrame;
    // Derived when the block gives no frame size: 16-bit stereo is 2 * 2 = 4 bytes interleaved,
    // but 2 when each channel has its own plane.
    if (bytesPerFrame <= 0)
        bytesPerFrame = std::int64_t(buffer.bitsPerChannel <= 8 ? 1 : buffer.bitsPerChannel / 8)
                        * (buffer.nonInterleaved ? 1 : channels);
    const std::int64_t bytesPerSample = buffer.nonInterleaved ? bytesPerFrame : bytesPerFrame / channels;
    // No device sends samples of more than 8 bytes or more than a few hundred channels; such a
    // description is damaged, and trusting it would only waste memory.
    if (bytesPerSample <= 0 || bytesPerSample > 64 || channels > 1024)
        return std::nullopt;

    const auto length = std::int64_t(buffer.data.size());
    // A block never yields more samples than its data can hold, whatever its count says.
    const std::int64_t samples = std::min<std::int64_t>(buffer.frames, length / bytesPerSample);
    std::vector<int> used;
    std::string description;
    // Planes lie one after another. If the data cannot hold them all, the first is read whatever
    // the setting: 160 frames of two 2-byte channels need 640 bytes, so a block of 320 yields
    // channel 1.
    if (buffer.nonInterleaved && length < samples * bytesPerSample * channels) {
        used = {0};
        description = MediaTexts::inputChannel(1);
    } else if (setting <= 0) {
        if (channels > 2) {
            used = {0};
            description = MediaTexts::firstChannelAutomatically(channels);
        } else if (channels == 2) {
            used = {0, 1};
            description = MediaTexts::stereoMixed;
        } else {
            used = {0};
            description = MediaTexts::mono;
        }
    } else {
        // Settings count from 1, and one beyond the device takes its last channel: 3 on a stereo
        // device reads index 1.
        const int chosen = std::min(setting, channels);
        used = {chosen - 1};
        description = MediaTexts::inputChannelOf(chosen, channels);
    }

    ChannelSamples result;
    result.samples.assign(std::size_t(samples), 0.0f);
    result.rate = buffer.sampleRate;
    result.channels = channels;
    result.description = std::move(description);
    // Stereo channels count half each, so two full-scale channels still sum to at most 1.
    const float share = 1.0f / float(used.size());
    const int size = int(bytesPerSample);
    for (int c : used) {
        // For interleaved 16-bit stereo, sample 3 of the second channel lies at 2 + 3 * 4 = 14.
        const std::int64_t start = buffer.nonInterleaved ? std::int64_t(c) * samples * bytesPerSample : c * bytesPerSample;
        for (std::int64_t i = 0; i < samples; ++i) {
            const std::int64_t at = start + i * bytesPerFrame;
            // The limit above counts samples, not interleaved frames, so a short block can end
            // early: 320 bytes announced as 160 stereo 16-bit frames hold 80, and the other 80
            // stay zero.
            if (at + bytesPerSample > length)
                break;
            const float value =
                readSample(buffer.data.data() + at, size, buffer.isFloat, buffer.bitsPerChannel, buffer.alignedHigh);
            result.samples[std::size_t(i)] += value * share;
        }
    }
    return result;
}

// Takes samples that are already a single channel, so they skip extractChannel() and join the
// common path here.
void AudioIO::handleTapBuffer(std::span<const float> samples, double rate)
{
    if (samples.empty())
        return;
    handleInput(samples, rate);
}

// Measures the block, copies the state under `lock_`, converts and processes under `dspLock_`,
// then cuts frames under `lock_` again. As the locks are released in between, blocks must come one
// at a time to keep their order in `pending_`.
void AudioIO::handleInput(std::span<const float> input, double rate)
{
    // A device that sends something other than numbers is heard as silence.
    std::vector<float> samples(input.begin(), input.end());
    int clips = 0;
    float peak = 0;
    double sum = 0;
    for (float& x : samples) {
        if (!std::isfinite(x))
            x = 0;
        const float magnitude = std::abs(x);
        // For 16-bit input this counts magnitudes from 32736 upwards as clipped.
        if (magnitude >= 0.999f)
            ++clips;
        peak = std::max(peak, magnitude);
        sum += double(x) * x;
    }
    const float rms = samples.empty() ? 0.0f : float(std::sqrt(sum / double(samples.size())));

    AudioProcessingPlan plan;
    float gain;
    bool muted;
    double chainRate;
    float farLevel;
    {
        std::lock_guard guard(lock_);
        // A block that arrives after a stop ends here, before it can change levels, the converter
        // or pending samples.
        if (!running_)
            return;
        plan = plan_;
        gain = float(settings_.micGain);
        muted = inputMuted_;
        chainRate = chainRate_;
        farLevel = farLevel_;
        // The far level fades by a tenth per block after its value was copied: 0.5, 0.45, 0.405.
        farLevel_ *= 0.9f;
        // A louder block shows at once, while silence lets the held peak sink slowly: 1.0, 0.85,
        // 0.7225.
        peak = std::max(peak, peakHold_ * 0.85f);
        peakHold_ = peak;
        // The threshold matches the floor, as 20 * log10(0.000001) is -120, and it keeps log10
        // away from zero.
        stats_.rmsDB = rms > 0.000001f ? 20 * std::log10(rms) : -120.0f;
        stats_.peakDB = peak > 0.000001f ? 20 * std::log10(peak) : -120.0f;
        stats_.clipCount += clips;
        stats_.micLevel = muted ? 0.0f : peak;
    }

    MicProcessor::Result processed;
    std::string converterName;
    {
        std::unique_ptr<SampleRateConverter> replaced; // released after the lock
        std::lock_guard guard(dspLock_);
        // The converter is kept from block to block while both rates stay the same; a new one also
        // brings the processor to the new chain rate.
        if (!converter_ || converter_->inputRate() != rate || converter_->outputRate() != chainRate) {
            replaced = std::exchange(converter_, std::make_unique<SampleRateConverter>(rate, chainRate));
            processor_.sampleRate = chainRate;
        }
        const std::vector<float> converted = converter_->process(samples);
        processed = processor_.process(converted, plan, gain, farLevel);
        converterName = converter_->name();
    }

    std::vector<Frame> frames;
    FrameHandler handler;
    {
        std::lock_guard guard(lock_);
        stats_.converter = converterName;
        stats_.agcGainDB = processed.agcGainDB;
        pending_.reserve(pending_.size() + processed.samples.size());
        // Muting replaces samples only after processing, so frames keep flowing at the same pace,
        // filled with zeros. Clamping first keeps the cast in range: 1.5 becomes 32767.
        for (float x : processed.samples)
            pending_.push_back(muted ? std::int16_t(0) : std::int16_t(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
        const int frameRate = int(chainRate);
        const std::size_t frameSize = AudioFrame::samplesPerFrame(frameRate);
        std::size_t taken = 0;
        // At 8 kHz a 20 ms frame has 160 samples, so 370 pending ones give two frames and leave 50
        // for the next block.
        while (pending_.size() - taken >= frameSize) {
            frames.push_back({frameRate, {pending_.begin() + std::ptrdiff_t(taken), pending_.begin() + std::ptrdiff_t(taken + frameSize)}});
            taken += frameSize;
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(taken));
        stats_.framesCaptured += int(frames.size());
        // Copied so that it can be called after the lock is released; the handler may then use the
        // engine's accessors without a deadlock.
        handler = onFrame_;
    }
    // Without a handler the frames are dropped, though they were counted and taken out of
    // `pending_`, so no backlog builds up.
    if (!handler)
        return;
    for (Frame& frame : frames)
        handler(std::move(frame));
}

} // namespace rz
