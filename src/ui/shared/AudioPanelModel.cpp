/*
 * Gathers what the audio panel shows into ready-made values. The central step is update(): it
 * takes a device list from the current catalogue and the settings from the controller, lets the
 * route policy work out a preview, derives the rows, lines and notes from that, and then emits one
 * signal for them all. Setting a controller swaps the catalogue and ties the controller's change
 * signals to update(); the remaining methods pass the panel's actions on to the controller or the
 * desktop.
 */
#include "AudioPanelModel.h"

#include "AudioPanelText.h"
#include "SharedObjects.h"
#include "calls/AudioSettingsObject.h"
#include "media/devices/AudioRoutePolicy.h"
#include "platform/desktop/LinuxSettingsPanes.h"

#include <QVariantMap>

namespace rz {

// Only installs the catalogue and reads nothing yet, so the choices and lines stay empty until the
// first update().
AudioPanelModel::AudioPanelModel(QObject* parent)
    : QObject(parent)
{
    // One reading of the session's sound server per update, from a connection the panel
    // opens when it is first asked.
    auto devices = std::make_shared<std::optional<AudioDevices>>();
    // The lambda holds the shared pointer by value, so copies of the function use the same
    // connection and don't each open their own.
    catalogue_ = [devices] {
        if (!*devices)
            *devices = AudioDevices::system();
        return (*devices)->list();
    };
}

// Holds until a controller is set, since setPhone() installs its own catalogue over this one.
void AudioPanelModel::setCatalogue(Catalogue catalogue)
{
    catalogue_ = std::move(catalogue);
    update();
}

void AudioPanelModel::setPhone(PhoneController* phone)
{
    if (phone == phone_)
        return;
    // Cuts only the links made here for the previous controller; left in place, its signals would
    // go on triggering updates for a controller the panel no longer shows.
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    phone_ = phone;
    // Without a new controller the catalogue stays as it is; the one installed below then yields
    // an empty list, because it checks the pointer on each call.
    if (phone) {
        // The defaults and the route preview from the controller's own sound server.
        catalogue_ = [this] { return phone_ ? phone_->audio()->devices().list() : AudioDeviceList{}; };
        connections_.append(connect(phone, &PhoneController::inputDevicesChanged, this, &AudioPanelModel::update));
        connections_.append(connect(phone, &PhoneController::outputDevicesChanged, this, &AudioPanelModel::update));
        AudioSettingsObject* settings = phone->audioSettingsObject();
        // The signals can share one list because their member pointers have the same type; one
        // with another signature would need its own connect.
        for (auto changed : {&AudioSettingsObject::inputDeviceIDChanged, &AudioSettingsObject::outputDeviceUIDChanged,
                             &AudioSettingsObject::inputChannelChanged, &AudioSettingsObject::processingModeChanged,
                             &AudioSettingsObject::echoModeChanged, &AudioSettingsObject::noiseSuppressionChanged,
                             &AudioSettingsObject::agcChanged, &AudioSettingsObject::highPassChanged})
            connections_.append(connect(settings, changed, this, &AudioPanelModel::update));
    }
    emit phoneChanged();
    update();
}

QString AudioPanelModel::echoNote() const
{
    return AudioPanelText::echoNote();
}

QString AudioPanelModel::airPodsNote() const
{
    return AudioPanelText::airPodsNote();
}

void AudioPanelModel::update()
{
    const AudioDeviceList list = catalogue_ ? catalogue_() : AudioDeviceList{};
    const AudioSettings settings = phone_ ? phone_->audioSettings() : AudioSettings{};
    // The preview rests on the same list and settings as the rest of this pass, so the lines,
    // notes and default titles below agree with each other.
    const AudioRoutePolicy::Preview preview = AudioRoutePolicy::preview(settings, list);

    auto choices = [](const QString& first, const std::vector<AudioDeviceInfo>& devices) {
        QVariantList result{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("title"), first},
                                        {QStringLiteral("symbol"), QString()}}};
        for (const AudioDeviceInfo& device : devices)
            result.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(device.id)},
                                      {QStringLiteral("title"), QString::fromStdString(device.menuTitle())},
                                      {QStringLiteral("symbol"), QString::fromStdString(device.symbol())}});
        return result;
    };
    // The default's name comes from the catalogue, the other rows from the controller; with no
    // controller the system default is the only row.
    inputChoices_ = choices(AudioPanelText::defaultInputTitle(list.defaultInput()),
                            phone_ ? phone_->inputDevices() : std::vector<AudioDeviceInfo>{});
    outputChoices_ = choices(AudioPanelText::defaultOutputTitle(list.defaultOutput()),
                             phone_ ? phone_->outputDevices() : std::vector<AudioDeviceInfo>{});
    channelChoices_.clear();
    // Counts the channels of the device a call would use, which need not be one picked by hand; no
    // such device counts as 0 and leaves the picker empty.
    for (const AudioPanelText::Choice& choice : AudioPanelText::inputChannelChoices(preview.input ? preview.input->inputChannels : 0))
        channelChoices_.append(QVariantMap{{QStringLiteral("value"), choice.value}, {QStringLiteral("title"), choice.title}});
    inputDeviceLine_ = preview.input ? AudioPanelText::deviceLine(*preview.input, true) : QString();
    outputDeviceLine_ = preview.output ? AudioPanelText::deviceLine(*preview.output, false) : QString();
    planReason_ = QString::fromStdString(preview.plan.reason);
    processingSummary_ = AudioPanelText::processingSummary(preview.plan);
    // In automatic mode the note stays hidden, whatever echo mode is still stored in the settings.
    showsEchoNote_ = settings.processingMode == ProcessingMode::manual
                     && AudioPanelText::showsEchoNote(settings.echoMode, preview.plan);
    showsAirPodsNote_ = (preview.input && preview.input->looksLikeAirPods()) || (preview.output && preview.output->looksLikeAirPods());
    emit changed();
}

void AudioPanelModel::refreshDevices()
{
    if (phone_)
        phone_->refreshAudioDevices();
    // Called directly so that the defaults and preview are read anew even if the refresh emits no
    // change signal, or there is no controller.
    update();
}

void AudioPanelModel::toggleTest(int mode)
{
    if (!phone_)
        return;
    // Has to be read before the stop, as the comparison below needs the test that was running.
    // Pressing the running test's button finds the same mode and leaves it stopped; pressing the
    // other one finds a different mode and starts it.
    const AudioTestMode running = phone_->audioTest();
    phone_->stopAudioTest();
    if (running != AudioTestMode(mode))
        phone_->startAudioTest(AudioTestMode(mode));
}

void AudioPanelModel::openMicrophoneSettings()
{
    // A registered shared object takes precedence; this one is the fallback, created on the first
    // call and kept for later ones.
    static LinuxSettingsPanes linux;
    SettingsPanes* panes = SharedObjects::get().settingsPanes ? SharedObjects::get().settingsPanes : &linux;
    panes->open(SettingsPanes::Pane::soundInput);
}

} // namespace rz
