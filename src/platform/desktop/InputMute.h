#pragma once

namespace rz {

// The program's own microphone mute: while on, every recording this program makes hears
// silence, and nothing of other programs changes.
class InputMute {
public:
    virtual ~InputMute() = default;
    // Failures are not reported: the call's own mute (silence instead of microphone frames)
    // holds either way.
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
};

} // namespace rz
