/*
 * Records a capture stream as mono 16-bit audio into a new WAV file, up to a length limit. start()
 * opens the file and then the stream, whose callback hands its blocks to a shared Take; this
 * converts and writes them and ends itself at the limit or on a failed write. stop() ends the
 * stream first, then the take. The stream's callback and the recorder's methods meet in the Take,
 * under its mutex.
 */
#include "platform/audio/WavRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

namespace rz {

namespace {

const char* const notStarted = "Aufnahme konnte nicht gestartet werden. Ist das Mikrofon erlaubt?";
const char* const notCreated = "Die Datei für die Aufnahme konnte nicht angelegt werden.";

std::int16_t toInt16(float sample)
{
    if (!(sample == sample)) // NaN
        return 0;
    // Scaling by 32767 on both sides keeps -1 and 1 symmetric and inside the 16-bit range.
    float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    return std::int16_t(std::lrint(scaled));
}

} // namespace

// Shared with the stream's callback, which runs on the sound server's thread and may outlive
// the recorder by one block.
struct WavRecorder::Take {
    mutable std::mutex mutex;
    WavFileWriter writer;        // with mutex
    // Set before the stream opens and not changed afterwards, so it is read without needing the
    // mutex.
    std::uint64_t limitFrames = 0;
    bool recording = false;      // with mutex

    void take(const CaptureBuffer& buffer)
    {
        // Converted before the lock is taken, so the mutex is held only for the bookkeeping and
        // the write.
        std::vector<std::int16_t> samples = monoSamples(buffer);
        std::lock_guard guard(mutex);
        // A block that arrives after the take has ended is dropped here, before it can reach the
        // closed writer.
        if (!recording)
            return;
        // Only what still fits is written: with a limit of 1000 frames and 900 written, a block of
        // 480 adds its first 100 and the take ends below. The inner min keeps the unsigned
        // subtraction from wrapping.
        const std::uint64_t room = limitFrames - std::min(limitFrames, writer.frames());
        const std::size_t count = std::size_t(std::min<std::uint64_t>(room, samples.size()));
        if (!writer.append(std::span(samples.data(), count)) && count > 0) {
            // A full disk ends the take; what was written stays a valid file.
            endLocked();
            return;
        }
        if (writer.frames() >= limitFrames)
            endLocked();
    }

    // The caller holds the mutex. Clearing the flag keeps later blocks and stop() from ending the
    // take again.
    void endLocked()
    {
        recording = false;
        writer.finish();
    }

    // The block's first channel as 16-bit samples. The stream is opened as mono float, so
    // anything else is a server that ignored the request: its first channel is used.
    static std::vector<std::int16_t> monoSamples(const CaptureBuffer& buffer)
    {
        std::vector<std::int16_t> out;
        const int channels = std::max(1, buffer.channelsPerFrame);
        if (!buffer.isFloat || buffer.bitsPerChannel != 32)
            return out;
        const std::size_t available = buffer.data.size() / sizeof(float);
        // The frame count is held to what the data can contain: 7680 bytes in stereo are 1920
        // floats, so at most 960 frames.
        const std::size_t frames = std::min<std::size_t>(buffer.frames, available / std::size_t(channels));
        out.resize(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            float value;
            // Separate channels lie one after another, so the first is read straight through;
            // interleaved stereo is read at 0, 2, 4 and so on.
            const std::size_t index = buffer.nonInterleaved ? i : i * std::size_t(channels);
            std::memcpy(&value, buffer.data.data() + index * sizeof(float), sizeof(float));
            out[i] = toInt16(value);
        }
        return out;
    }
};

WavRecorder::WavRecorder(std::shared_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

WavRecorder::~WavRecorder()
{
    stop();
}

std::optional<std::string> WavRecorder::start(const std::filesystem::path& file, double longestSeconds)
{
    stop();
    auto take = std::make_shared<Take>();
    take->limitFrames = std::uint64_t(std::max(0.0, longestSeconds) * sampleRate);
    if (!take->writer.open(file, sampleRate, 1, WavFileWriter::Creation::exclusive))
        return notCreated;
    // Set before the stream opens, or blocks delivered while it is opening would be dropped. No
    // lock is needed yet, as no other thread knows the take.
    take->recording = true;
    std::string error;
    // The callback holds only a weak reference, so the stream does not keep the take alive; lock()
    // does so for the length of one block.
    std::weak_ptr<Take> weak = take;
    auto stream = backend_->openCapture(
        "", AudioBackend::StreamFormat{double(sampleRate), 1},
        [weak](CaptureBuffer buffer) {
            if (auto alive = weak.lock())
                alive->take(buffer);
        },
        {}, error);
    if (!stream) {
        {
            std::lock_guard guard(take->mutex);
            take->endLocked();
        }
        std::error_code ignored;
        // The file was created exclusively above, so this removes only the recorder's own file.
        std::filesystem::remove(file, ignored);
        return notStarted;
    }
    take_ = std::move(take);
    stream_ = std::move(stream);
    return std::nullopt;
}

void WavRecorder::stop()
{
    // The stream is stopped without holding the mutex, since its callback takes that same mutex.
    if (stream_) {
        stream_->stop();
        stream_.reset();
    }
    // The take may have ended itself already, hence the check. It is kept after stopping, so
    // currentTime() still gives the length of the last recording.
    if (take_) {
        std::lock_guard guard(take_->mutex);
        if (take_->recording)
            take_->endLocked();
    }
}

bool WavRecorder::isRecording() const
{
    if (!take_)
        return false;
    std::lock_guard guard(take_->mutex);
    return take_->recording;
}

double WavRecorder::currentTime() const
{
    if (!take_)
        return 0;
    std::lock_guard guard(take_->mutex);
    return double(take_->writer.frames()) / sampleRate;
}

} // namespace rz
