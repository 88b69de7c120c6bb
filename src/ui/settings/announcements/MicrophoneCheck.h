#pragma once

#include "platform/audio/SoundServerState.h"

#include <optional>

namespace rz {

// Whether a greeting can be recorded on this desktop, where no permission stands in the way:
// the sound server runs and offers a microphone (a source that is not only the monitor of a
// speaker, or the source the server records from by default).
namespace MicrophoneCheck {

inline bool hasMicrophone(const std::optional<SoundServerState>& state)
{
    if (!state)
        return false;
    if (!state->defaultSource.empty())
        return true;
    for (const SoundServerState::Endpoint& source : state->sources) {
        if (!source.isMonitor)
            return true;
    }
    return false;
}

} // namespace MicrophoneCheck

} // namespace rz
