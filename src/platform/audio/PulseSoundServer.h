#pragma once

#include "platform/audio/PulseConnection.h"
#include "platform/audio/PulseReconnect.h"
#include "platform/audio/SoundServer.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace rz {

// The sound server over the PulseAudio client API; also serves PipeWire through
// pipewire-pulse. Requests are answered one at a time on one connection that is opened on
// first use and opened again after it broke. Without a server every request answers
// "nothing" at once, and after a failed attempt the next one waits for `retryAfterFailure`,
// so a missing or hanging server never stalls its callers again and again.
class PulseSoundServer : public SoundServer {
public:
    struct Options {
        std::string server; // empty: the session's own server
        std::chrono::milliseconds timeout{2000};
        std::chrono::milliseconds retryAfterFailure{3000};
        // How often a watch tries to reach a server that is gone or not there yet.
        std::chrono::milliseconds watchRetry{2000};
    };

    explicit PulseSoundServer(Options options);
    // The session's own server, shared by the whole process.
    static std::shared_ptr<PulseSoundServer> session();

    std::optional<SoundServerState> state() override;
    std::optional<double> sourceVolume(const std::string& sourceName) override;
    void setSourceVolume(const std::string& sourceName, double volume) override;
    std::unique_ptr<Watch> watch(std::function<void()> onChange) override;

private:
    // With mutex_ held: the volume of the source, nothing when there is none by that name or
    // no server to ask.
    std::optional<pa_cvolume> volumeOfSource(const std::string& sourceName);

    Options options_;
    std::mutex mutex_;
    PulseConnection connection_;
    PulseReconnect reconnect_; // with mutex_
};

} // namespace rz
