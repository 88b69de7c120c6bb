#include "media/devices/AudioDeviceWatcher.h"

#include "platform/audio/PulseSoundServer.h"

namespace rz {

AudioDeviceWatcher::AudioDeviceWatcher(std::shared_ptr<SoundServer> server, MainThreadHandoff handoff,
                                       std::function<void()> onChange)
    : callback_(std::make_shared<Callback>(Callback{std::move(onChange)}))
{
    if (!server || !handoff)
        return;
    // The posted work holds the callback weakly: a change that is still on its way to the
    // main thread when the watcher goes is dropped there.
    std::weak_ptr<Callback> weak = callback_;
    watch_ = server->watch([weak, handoff = std::move(handoff)] {
        handoff([weak] {
            if (auto callback = weak.lock(); callback && callback->onChange)
                callback->onChange();
        });
    });
}

AudioDeviceWatcher::AudioDeviceWatcher(MainThreadHandoff handoff, std::function<void()> onChange)
    : AudioDeviceWatcher(PulseSoundServer::session(), std::move(handoff), std::move(onChange))
{
}

AudioDeviceWatcher::~AudioDeviceWatcher()
{
    // The watch goes first, so that no new change is handed off once this has begun.
    watch_.reset();
}

} // namespace rz
