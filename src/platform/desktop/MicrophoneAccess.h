#pragma once

#include <functional>

namespace rz {

// Whether the program may record from the microphone, and asking the user for it.
class MicrophoneAccess {
public:
    // In the order of the engine's MicrophoneAuthorization, whose diagnostics also give the
    // German status words.
    enum class Status { notDetermined, restricted, denied, authorized };

    virtual ~MicrophoneAccess() = default;
    virtual Status status() const = 0;
    // Asks when the answer is not decided yet and calls `completion` on the main thread with
    // the answer once the user has given it; otherwise calls it at once, before returning:
    // true when authorized, false when denied or restricted.
    virtual void request(std::function<void(bool granted)> completion) = 0;
};

} // namespace rz
