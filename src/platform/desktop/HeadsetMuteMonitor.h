#pragma once

#include <functional>

namespace rz {

// The mute switch of the microphone in use (a headset's mute button, the mute key): each
// time it flips, the handler hears the new state once, on the main thread.
class HeadsetMuteMonitor {
public:
    virtual ~HeadsetMuteMonitor() = default;
    // Starts watching with `onChange`; an empty handler stops watching.
    virtual void setHandler(std::function<void(bool muted)> onChange) = 0;
    // Takes the mute flag off the watched microphone again (the user unmuted in the program
    // while the switch still mutes it); nothing while none is watched.
    virtual void clearSourceMute() = 0;
};

} // namespace rz
