#pragma once

#include "media/settings/AudioSettings.h"

namespace rz::test {

// Settings under which the engine changes a signal only by its soft limiter: the capture
// chain on the default devices, without echo, noise or gain processing.
inline AudioSettings plainCapture()
{
    AudioSettings settings;
    settings.processingMode = ProcessingMode::manual;
    settings.echoMode = EchoMode::off;
    settings.noiseSuppression = NoiseSuppression::off;
    settings.agc = false;
    settings.highPass = false;
    return settings;
}

} // namespace rz::test
