#pragma once

#include "media/devices/AudioDeviceInfo.h"
#include "media/devices/AudioProcessingPlan.h"
#include "media/settings/EchoMode.h"
#include "media/settings/NoiseSuppression.h"
#include "media/settings/ProcessingMode.h"

#include <QString>

#include <optional>
#include <vector>

namespace rz {

// The texts and choices of the audio panel that follow from the devices and settings.
class AudioPanelText {
public:
    struct Choice {
        int value = 0;
        QString title;

        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // "Systemstandard (<name>)" for the default microphone, "–" in the parentheses when there
    // is none; for the speaker "Standard" when there is none.
    static QString defaultInputTitle(const std::optional<AudioDeviceInfo>& defaultInput);
    static QString defaultOutputTitle(const std::optional<AudioDeviceInfo>& defaultOutput);
    // The input channel picker: nothing below 2 channels; else "Automatisch (gemischt)" (2
    // channels) or "Automatisch (Eingang 1)" (3 and more) as 0, then "Eingang 1" … "Eingang n".
    static std::vector<Choice> inputChannelChoices(int inputChannels);
    // "<kind> · <channels> Kanal · <rate> Hz" of the device a call would use.
    static QString deviceLine(const AudioDeviceInfo& device, bool input);
    // The automatic mode's summary below the plan's reason.
    static QString processingSummary(const AudioProcessingPlan& plan);
    // The orange note in manual mode: WebRTC echo cancellation chosen while the plan cannot
    // use it (another device than the system's default is chosen).
    static bool showsEchoNote(EchoMode chosen, const AudioProcessingPlan& plan);
    static QString echoNote();
    // Shown when the device a call would use looks like AirPods.
    static QString airPodsNote();
    static QString title(ProcessingMode mode);
    static QString title(EchoMode mode);
    static QString title(NoiseSuppression level);
    // "1.0×" … "4.0×"
    static QString gainText(double gain);
};

} // namespace rz
