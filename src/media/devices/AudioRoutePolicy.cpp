/*
 * Picks echo handling, noise suppression and gain control for a call from its two devices and the
 * settings. Both previews first resolve a route, and the route's flags then feed the long plan()
 * overload, where the decision is made. Manual mode is settled first, then headset-like outputs,
 * and open speakers last.
 */
#include "media/devices/AudioRoutePolicy.h"

#include "media/MediaTexts.h"
#include "media/devices/AudioDevices.h"

namespace rz {

AudioProcessingPlan AudioRoutePolicy::plan(const std::optional<AudioDeviceInfo>& input,
                                           const std::optional<AudioDeviceInfo>& output, bool outputIsHeadphones,
                                           bool inputIsSystemDefault, bool outputIsSystemDefault,
                                           const AudioSettings& settings)
{
    // One id for both directions also counts as a headset. In automatic mode this leaves both echo
    // measures off.
    const bool headset = outputIsHeadphones || (output && output->kind == AudioDeviceKind::bluetooth)
                         || (input && output && input->id == output->id) || (output && output->isHeadset());
    const bool bothDefaults = inputIsSystemDefault && outputIsSystemDefault;

    AudioProcessingPlan plan;
    // Manual mode returns before the headset test is used, so ducking chosen by hand stays on even
    // with headphones.
    if (settings.processingMode == ProcessingMode::manual) {
        plan.noise = settings.noiseSuppression;
        plan.agc = settings.agc;
        plan.highPass = settings.highPass;
        plan.reason = MediaTexts::manualSetting;
        switch (settings.echoMode) {
        case EchoMode::appleVoiceProcessing:
            // Voice processing needs both system defaults. With another microphone chosen, ducking
            // replaces it and the reason says so.
            if (bothDefaults) {
                plan.useVoiceProcessing = true;
            } else {
                plan.echoDucking = true;
                plan.reason = MediaTexts::manualDuckingOnly;
            }
            break;
        case EchoMode::ducking: plan.echoDucking = true; break;
        case EchoMode::off: break;
        }
        return plan;
    }

    const std::string micName = input ? input->name : std::string(MediaTexts::someMicrophone);
    const std::string outName = output ? output->name : std::string(MediaTexts::someSpeaker);
    plan.highPass = true;
    if (headset) {
        plan.noise = NoiseSuppression::light;
        plan.agc = settings.agc;
        // Only the input is asked about AirPods: with AirPods as output and a USB microphone, the
        // text names the microphone instead.
        plan.reason = input && input->looksLikeAirPods() ? std::string(MediaTexts::airPodsReason) : MediaTexts::headsetReason(micName);
        return plan;
    }
    const bool usbOrInterfaceMic = input && (input->kind == AudioDeviceKind::usb || input->kind == AudioDeviceKind::interface);
    // A USB microphone at open speakers gets light suppression; a missing input or one of another
    // kind gets medium.
    plan.noise = usbOrInterfaceMic ? NoiseSuppression::light : NoiseSuppression::medium;
    if (bothDefaults) {
        plan.useVoiceProcessing = true;
        plan.agc = true; // the voice processing brings its own gain control
        plan.reason = MediaTexts::roomReason(micName, outName);
    } else {
        // Reached when at least one device is not the default; here the user's gain setting counts
        // again.
        plan.echoDucking = true;
        plan.agc = settings.agc;
        plan.reason = MediaTexts::duckingReason(micName, outName);
    }
    return plan;
}

AudioProcessingPlan AudioRoutePolicy::plan(const AudioRoute& route, const AudioSettings& settings)
{
    return plan(route.input, route.output, route.headphones, route.inputIsDefault, route.outputIsDefault, settings);
}

AudioRoutePolicy::Preview AudioRoutePolicy::preview(const AudioSettings& settings, const AudioDeviceList& devices)
{
    const AudioRoute route = AudioRoute::resolve(settings, devices);
    return {plan(route, settings), route.input, route.output};
}

AudioRoutePolicy::Preview AudioRoutePolicy::preview(const AudioSettings& settings, const AudioDevices& devices)
{
    return preview(settings, devices.list());
}

} // namespace rz
