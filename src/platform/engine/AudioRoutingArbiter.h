#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rz {

// The system's arbitration of audio routes between a user's devices for voice calls (a
// headset handed over to this computer by another one). A call joins it while its audio
// runs and leaves it when the audio stops.
class AudioRoutingArbiter {
public:
    // `defaultDeviceChanged`: the system moved its default devices to us because of the
    // arbitration. `error`: the arbitration could not be joined. May be called on any thread.
    using Completion = std::function<void(bool defaultDeviceChanged, std::optional<std::string> error)>;

    virtual ~AudioRoutingArbiter() = default;
    virtual void beginArbitration(Completion completion) = 0;
    virtual void leaveArbitration() = 0;
};

// The arbiter of this system. Linux desktops have no cross-device route arbitration: joining
// always completes at once with an error, which callers show as "not available".
std::shared_ptr<AudioRoutingArbiter> systemRoutingArbiter();

} // namespace rz
