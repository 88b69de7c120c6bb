#pragma once

#include "media/settings/NoiseSuppression.h"

#include <string>

namespace rz {

// How a call's microphone is treated, as the route policy decided it.
struct AudioProcessingPlan {
    // The sound server's voice processing (echo cancellation) runs on the input; the
    // microphone then comes from that chain.
    bool useVoiceProcessing = false;
    // The engine's own echo damping: the microphone is lowered while the far end is loud.
    bool echoDucking = false;
    NoiseSuppression noise = NoiseSuppression::light;
    bool agc = true;
    bool highPass = true;
    // German explanation of the choice, shown to the user.
    std::string reason;

    friend bool operator==(const AudioProcessingPlan&, const AudioProcessingPlan&) = default;
};

} // namespace rz
