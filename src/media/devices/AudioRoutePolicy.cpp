#include "media/devices/AudioRoutePolicy.h"

#include "media/devices/AudioDevices.h"
#include "media/base/QuotedName.h"

namespace rz {

AudioProcessingPlan AudioRoutePolicy::plan(const std::optional<AudioDeviceInfo>& input,
                                           const std::optional<AudioDeviceInfo>& output, bool outputIsHeadphones,
                                           bool inputIsSystemDefault, bool outputIsSystemDefault,
                                           const AudioSettings& settings)
{
    const bool headset = outputIsHeadphones || (output && output->kind == AudioDeviceKind::bluetooth)
                         || (input && output && input->id == output->id) || (output && output->isHeadset());
    const bool bothDefaults = inputIsSystemDefault && outputIsSystemDefault;

    AudioProcessingPlan plan;
    if (settings.processingMode == ProcessingMode::manual) {
        plan.noise = settings.noiseSuppression;
        plan.agc = settings.agc;
        plan.highPass = settings.highPass;
        plan.reason = "Manuelle Einstellung";
        switch (settings.echoMode) {
        case EchoMode::appleVoiceProcessing:
            if (bothDefaults) {
                plan.useVoiceProcessing = true;
            } else {
                plan.echoDucking = true;
                plan.reason = "Manuell – Apple-AEC nur mit Systemstandard-Geräten möglich, einfache Dämpfung aktiv";
            }
            break;
        case EchoMode::ducking: plan.echoDucking = true; break;
        case EchoMode::off: break;
        }
        return plan;
    }

    const std::string micName = input ? input->name : "Mikrofon";
    const std::string outName = output ? output->name : "Lautsprecher";
    plan.highPass = true;
    if (headset) {
        plan.noise = NoiseSuppression::light;
        plan.agc = settings.agc;
        plan.reason = input && input->looksLikeAirPods()
                          ? "AirPods: Mikrofon und Ton am Ohr – kein Echo, die AirPods filtern selbst."
                          : quotedName(micName) + " mit Kopfhörer/Headset – kaum Echo.";
        return plan;
    }
    const bool usbOrInterfaceMic = input && (input->kind == AudioDeviceKind::usb || input->kind == AudioDeviceKind::interface);
    plan.noise = usbOrInterfaceMic ? NoiseSuppression::light : NoiseSuppression::medium;
    if (bothDefaults) {
        plan.useVoiceProcessing = true;
        plan.agc = true; // the voice processing brings its own gain control
        plan.reason = quotedName(micName) + " + " + quotedName(outName) + " (Lautsprecher im Raum) – Apple-Echounterdrückung.";
    } else {
        plan.echoDucking = true;
        plan.agc = settings.agc;
        plan.reason = quotedName(micName) + " + " + quotedName(outName)
                      + " – Apple-AEC nur mit Systemstandard-Geräten möglich, einfache Echo-Dämpfung aktiv.";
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
