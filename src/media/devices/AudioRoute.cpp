/*
 * Each direction is settled on its own: the device the settings name is looked up and checked for
 * channels, then the default fills the gap, and the flags are worked out from the result.
 */
#include "media/devices/AudioRoute.h"

#include "media/devices/AudioDevices.h"

namespace rz {

namespace {

bool sameDevice(const std::optional<AudioDeviceInfo>& a, const std::optional<AudioDeviceInfo>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->id == b->id;
}

} // namespace

AudioRoute AudioRoute::resolve(const AudioSettings& settings, const AudioDeviceList& devices)
{
    const auto defaultInput = devices.defaultInput();
    const auto defaultOutput = devices.defaultOutput();
    AudioRoute route;

    std::optional<AudioDeviceInfo> chosenInput;
    if (settings.inputDeviceID)
        if (auto d = devices.device(*settings.inputDeviceID); d && d->inputChannels > 0)
            chosenInput = d;
    // Settings that name no device are no fallback, although the default is used then too.
    route.inputFallback = settings.inputDeviceID && !chosenInput;
    route.input = chosenInput ? chosenInput : defaultInput;

    std::optional<AudioDeviceInfo> chosenOutput;
    if (settings.outputDeviceUID)
        if (auto d = devices.device(*settings.outputDeviceUID); d && d->outputChannels > 0)
            chosenOutput = d;
    route.outputFallback = settings.outputDeviceUID && !chosenOutput;
    route.output = chosenOutput ? chosenOutput : defaultOutput;

    // Compared after the choice, so a default device the user picked by name still counts as
    // default.
    route.inputIsDefault = sameDevice(route.input, defaultInput);
    route.outputIsDefault = sameDevice(route.output, defaultOutput);
    route.headphones = route.output && AudioDevices::builtInOutputIsHeadphones(*route.output);
    return route;
}

} // namespace rz
