/*
 * Turns device data, processing plans and audio settings into the German texts of the audio panel.
 * The functions keep no state and work from their arguments alone, apart from the AirPods note,
 * which also asks for the distribution's name. AudioPanelModel calls them during its update and
 * passes the results on to the view.
 */
#include "AudioPanelText.h"

#include "media/MediaTexts.h"
#include "platform/desktop/DistributionName.h"

#include <cmath>

namespace rz {

// With no default input a dash stands in the brackets, while the output's title says "Standard"
// there.
QString AudioPanelText::defaultInputTitle(const std::optional<AudioDeviceInfo>& defaultInput)
{
    return QStringLiteral("Systemstandard (%1)").arg(defaultInput ? QString::fromStdString(defaultInput->name) : QStringLiteral("–"));
}

QString AudioPanelText::defaultOutputTitle(const std::optional<AudioDeviceInfo>& defaultOutput)
{
    return QStringLiteral("Systemstandard (%1)")
        .arg(defaultOutput ? QString::fromStdString(defaultOutput->name) : QStringLiteral("Standard"));
}

std::vector<AudioPanelText::Choice> AudioPanelText::inputChannelChoices(int inputChannels)
{
    // With a single channel there is nothing to choose, so the list is empty and has no automatic
    // row either.
    if (inputChannels < 2)
        return {};
    std::vector<Choice> choices;
    // Value 0 means automatic and the others are channel numbers counted from 1. Two channels give
    // the values 0, 1, 2 with the automatic row labelled as mixed; four give 0 to 4 with it
    // labelled as input 1.
    choices.push_back({0, inputChannels == 2 ? QStringLiteral("Automatisch (gemischt)") : QStringLiteral("Automatisch (Eingang 1)")});
    for (int channel = 1; channel <= inputChannels; ++channel)
        choices.push_back({channel, QStringLiteral("Eingang %1").arg(channel)});
    return choices;
}

QString AudioPanelText::deviceLine(const AudioDeviceInfo& device, bool input)
{
    const std::string_view kind = MediaTexts::deviceKind(device.kind);
    // Passes the length along because a string_view need not end in a null character.
    return QString::fromUtf8(kind.data(), qsizetype(kind.size())) + QStringLiteral(" · ")
           + QString::number(input ? device.inputChannels : device.outputChannels) + QStringLiteral(" Kanal · ")
           + QString::fromStdString(device.formatText());
}

QString AudioPanelText::processingSummary(const AudioProcessingPlan& plan)
{
    QString echo;
    QString noise;
    QString agc;
    if (plan.useVoiceProcessing) {
        // The voice processing does echo, noise and gain at once, whatever else the plan says.
        echo = QStringLiteral("AN (WebRTC)");
        noise = QStringLiteral("WebRTC");
        agc = QStringLiteral("an");
    } else {
        echo = plan.echoDucking ? QStringLiteral("einfach (Dämpfung)") : QStringLiteral("AUS");
        noise = title(plan.noise);
        agc = plan.agc ? QStringLiteral("an") : QStringLiteral("aus");
    }
    // The three texts go in with one arg() call, so a percent sign inside one of them is not taken
    // for a placeholder. A plan without voice processing or ducking, with light noise suppression
    // and gain control on, reads "Echounterdrückung: AUS · Rauschunterdrückung: Leicht · AGC: an".
    return QStringLiteral("Echounterdrückung: %1 · Rauschunterdrückung: %2 · AGC: %3").arg(echo, noise, agc);
}

bool AudioPanelText::showsEchoNote(EchoMode chosen, const AudioProcessingPlan& plan)
{
    // True when voice processing was chosen but the plan does without it, for example because it
    // falls back to ducking. Whether the manual mode is on is left to the caller to check.
    return chosen == EchoMode::appleVoiceProcessing && !plan.useVoiceProcessing;
}

QString AudioPanelText::echoNote()
{
    return QStringLiteral("WebRTC-Echounterdrückung funktioniert auf dem Computer nur mit den Systemstandard-Geräten – "
                          "sonst wird die einfache Dämpfung verwendet.");
}

QString AudioPanelText::airPodsNote()
{
    // The desktop has no control centre for AirPods and no stem gesture reaches programs here;
    // what stays true is where the noise modes are set, and that no program can set them.
    return QStringLiteral("AirPods: Geräuschunterdrückung, Transparenz und Adaptiv stellst du am AirPods-Stiel ein – "
                          "%1 lässt Apps das nicht steuern.")
        .arg(DistributionName::current());
}

QString AudioPanelText::title(ProcessingMode mode)
{
    return mode == ProcessingMode::manual ? QStringLiteral("Manuell") : QStringLiteral("Automatisch");
}

QString AudioPanelText::title(EchoMode mode)
{
    // Without a default label, compilers can warn when a new case has no text here; the return
    // after the switch catches values outside the named cases.
    switch (mode) {
    case EchoMode::appleVoiceProcessing: return QStringLiteral("WebRTC (AEC)");
    case EchoMode::ducking: return QStringLiteral("Einfach");
    case EchoMode::off: return QStringLiteral("Aus");
    }
    return QStringLiteral("Aus");
}

QString AudioPanelText::title(NoiseSuppression level)
{
    switch (level) {
    case NoiseSuppression::off: return QStringLiteral("Aus");
    case NoiseSuppression::light: return QStringLiteral("Leicht");
    case NoiseSuppression::medium: return QStringLiteral("Mittel");
    case NoiseSuppression::strong: return QStringLiteral("Stark");
    }
    return QStringLiteral("Aus");
}

QString AudioPanelText::gainText(double gain)
{
    // Always one decimal and a point, not the German comma, as QString::number ignores the locale:
    // 2 becomes "2.0×" and 0.04 becomes "0.0×".
    return QString::number(gain, 'f', 1) + QStringLiteral("×");
}

} // namespace rz
