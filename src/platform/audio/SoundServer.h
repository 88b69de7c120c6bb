#pragma once

#include "platform/audio/SoundServerState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rz {

// The sound server as the device catalogue and its watcher need it. PulseSoundServer is the
// real one; tests may hand in any other.
class SoundServer {
public:
    // Ends a watch when released.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~SoundServer() = default;

    // What the server offers now; nothing when no server can be reached in bounded time.
    virtual std::optional<SoundServerState> state() = 0;
    // Volume of a source, 1.0 being the server's normal (100 %) level.
    virtual std::optional<double> sourceVolume(const std::string& sourceName) = 0;
    virtual void setSourceVolume(const std::string& sourceName, double volume) = 0;
    // Calls `onChange` once for every change that matters to the device lists: a sink or a
    // microphone source added or removed, its active port switched, the default sink or
    // source changed, the server lost or reached again. Monitor sources and volume changes
    // are not reported. `onChange` runs on a thread of the server connection, with the
    // connection's lock held: it must only hand the news on, never block or call back.
    virtual std::unique_ptr<Watch> watch(std::function<void()> onChange) = 0;
};

} // namespace rz
