#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <string>

namespace rz {

// The part of one of the engine's streams that the server's callbacks reach: the stream
// itself and whether it is ready or stopped. The microphone and the playback stream build on
// it and add their own data callback.
struct PulseStreamCore : std::enable_shared_from_this<PulseStreamCore> {
    std::shared_ptr<PulseConnection> connection;
    AudioBackend::ChangeHandler onChange; // the device went away or moved: the owner rebuilds

    // With the loop lock held.
    pa_stream* stream = nullptr;
    bool ready = false;
    bool stopped = false;

    // Creates the stream `name` in `spec`, lets `connect` set the data callback and connect
    // the stream to its device (returning what PulseAudio returned), and waits (bounded)
    // until it is ready. False with a German `error` when any step fails; nothing is left
    // open then.
    bool open(const char* name, const pa_sample_spec& spec, const std::function<int(pa_stream*)>& connect,
              std::string& error);

    // With the loop lock held: ends the stream for good. False when it was stopped already.
    bool stop();

    // The core of type `Core` a callback was registered with, kept alive until the callback
    // returns even when it ends the stream's owner.
    template <typename Core>
    static std::shared_ptr<Core> reach(void* userdata)
    {
        return std::static_pointer_cast<Core>(static_cast<Core*>(userdata)->shared_from_this());
    }

private:
    static void stateCallback(pa_stream* stream, void* userdata);
    static void movedCallback(pa_stream* stream, void* userdata);
};

} // namespace rz
