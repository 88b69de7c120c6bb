#pragma once

#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/CaptureStream.h"
#include "platform/audio/OutputStream.h"
#include "platform/audio/SoundServer.h"
#include "platform/audio/VoiceProcessor.h"
#include "platform/engine/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz {

// What the audio engine needs of a sound server: the device readings, microphone and
// playback streams on named devices, a one-off sound for the speaker test, and the voice
// processing (echo cancellation) that runs between a microphone and a speaker.
// PulseAudioBackend is the real one; FakeAudioBackend plays a server in memory, so that the
// engine and whole calls run in tests without a sound card.
//
// Streams call their handlers on the server's own thread, possibly while the server's lock is
// held: a handler must only hand the news on (post it, count it) and never wait.
class AudioBackend {
public:
    using BufferHandler = std::function<void(CaptureBuffer)>;
    using ChangeHandler = std::function<void()>;

    // A stream's format; 0 takes the device's own rate or channel count.
    struct StreamFormat {
        double rate = 0;
        int channels = 0;
    };

    virtual ~AudioBackend() = default;

    // The device readings, for the catalogue (AudioDevices).
    virtual std::shared_ptr<SoundServer> soundServer() = 0;

    // Records from the source named (empty: the server's default source). `onBuffer` gets each
    // block; `onChange` (may be empty) hears that the stream was moved to another device or
    // lost it. Nothing and a German `error` when it does not run; every wait is bounded.
    virtual std::unique_ptr<CaptureStream> openCapture(const std::string& source, StreamFormat format,
                                                       BufferHandler onBuffer, ChangeHandler onChange,
                                                       std::string& error) = 0;
    // Plays mono float at `rate` on the sink named (empty: the server's default sink).
    virtual std::unique_ptr<OutputStream> openOutput(const std::string& sink, double rate, ChangeHandler onChange,
                                                     OutputStream::RenderTap onRender, std::string& error) = 0;
    // Plays `samples` (mono float at `rate`) once on the sink named (empty: default), on a
    // stream of its own that ends `keepFor` after the start. Returns at once: nothing when it
    // plays, else a German error.
    virtual std::optional<std::string> playDetached(const std::string& sink, double rate, std::vector<float> samples,
                                                    std::chrono::milliseconds keepFor) = 0;
    // Echo cancellation, noise suppression, gain control and high-pass for one call at `rate`;
    // nothing when it cannot run here.
    virtual std::unique_ptr<VoiceProcessor> makeVoiceProcessor(int rate) { return VoiceProcessor::create(rate); }
    // A queue on the thread that serves the streams (it hands over the microphone's blocks and
    // feeds the speaker), where a call's clocks tick best: what they hand a stream reaches the
    // server without waking that thread from another one. Nothing where there is none.
    virtual std::shared_ptr<SerialQueue> callClockQueue() { return nullptr; }
};

} // namespace rz
