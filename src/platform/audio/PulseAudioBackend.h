#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/PulseConnection.h"
#include "platform/audio/PulseReconnect.h"
#include "platform/audio/PulseSoundServer.h"
#include "platform/engine/AudioThreadPriority.h"
#include "platform/engine/SerialQueue.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace rz {

// The audio engine's backend on PulseAudio (or PipeWire through pipewire-pulse): its streams
// share one connection of their own, opened on first use and again after it broke. Without
// a server every open fails at once with a German error; after a failed attempt the next one
// waits `retryAfterFailure`, so a missing or hanging server never holds up the engine again
// and again.
class PulseAudioBackend : public AudioBackend {
public:
    struct Options {
        std::string server; // empty: the session's own server
        std::chrono::milliseconds timeout{2000};
        std::chrono::milliseconds retryAfterFailure{3000};
        // Raises the connection's loop thread, which feeds and drains the streams; none: left
        // as it is.
        AudioThreadHook audioThread = raiseAudioThread;
    };

    explicit PulseAudioBackend(Options options);
    ~PulseAudioBackend() override;
    // The session's own server, shared by the whole process.
    static std::shared_ptr<PulseAudioBackend> system();

    std::shared_ptr<SoundServer> soundServer() override { return soundServer_; }
    std::unique_ptr<CaptureStream> openCapture(const std::string& source, StreamFormat format, BufferHandler onBuffer,
                                               ChangeHandler onChange, std::string& error) override;
    std::unique_ptr<OutputStream> openOutput(const std::string& sink, double rate, ChangeHandler onChange,
                                             OutputStream::RenderTap onRender, std::string& error) override;
    std::optional<std::string> playDetached(const std::string& sink, double rate, std::vector<float> samples,
                                            std::chrono::milliseconds keepFor) override;
    // The loop thread of the streams' connection.
    std::shared_ptr<SerialQueue> callClockQueue() override;

private:
    PulseAudioBackend(Options options, std::shared_ptr<SoundServer> soundServer);
    // A ready connection, or nothing and `error`.
    std::shared_ptr<PulseConnection> connection(std::string& error);

    Options options_;
    std::shared_ptr<SoundServer> soundServer_;
    std::mutex mutex_;
    std::shared_ptr<PulseConnection> connection_; // with mutex_
    PulseReconnect reconnect_;                    // with mutex_
    std::shared_ptr<SerialQueue> callClockQueue_; // with mutex_
};

} // namespace rz
