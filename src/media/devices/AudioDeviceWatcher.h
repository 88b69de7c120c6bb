#pragma once

#include "platform/audio/SoundServer.h"
#include "platform/engine/SerialQueue.h"

#include <functional>
#include <memory>

namespace rz {

// Tells its owner when microphones or speakers come or go, a device's output switches to
// or from the headphone jack, or the default input or output changes. Each such change
// calls `onChange` once, on the main thread (through the hand-off), without debouncing.
// Nothing is called after the watcher is released. Without a sound server it waits for one
// and reports when it appears; a server that goes away is reported too.
class AudioDeviceWatcher {
public:
    // `handoff` is called on the sound server's thread and must only post the work it gets.
    AudioDeviceWatcher(std::shared_ptr<SoundServer> server, MainThreadHandoff handoff, std::function<void()> onChange);
    // On the session's own sound server.
    AudioDeviceWatcher(MainThreadHandoff handoff, std::function<void()> onChange);
    ~AudioDeviceWatcher();
    AudioDeviceWatcher(const AudioDeviceWatcher&) = delete;
    AudioDeviceWatcher& operator=(const AudioDeviceWatcher&) = delete;

private:
    struct Callback {
        std::function<void()> onChange;
    };
    std::shared_ptr<Callback> callback_;
    std::unique_ptr<SoundServer::Watch> watch_;
};

} // namespace rz
