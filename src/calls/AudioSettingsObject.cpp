/*
 * Takes writes to single audio settings and turns them into whole-value commits. A setter copies
 * value_, changes one field and passes the copy to commit, which calls commit_ when the copy
 * differs. No setter assigns value_, so a getter returns the old value until apply brings in the
 * stored one. Where a written value is refused or adjusted, the setter sends the field's change
 * signal itself, because apply might see no difference to announce.
 */
#include "calls/AudioSettingsObject.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

// Blank or whitespace-only text becomes nullopt, which the getters turn back into an empty string.
// Surrounding spaces are dropped, so " mic1 " is kept as "mic1".
std::optional<std::string> deviceChoice(const QString& id)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<std::string>(trimmed.toStdString());
}

// The length is passed along because a string_view need not end in a zero byte.
QString raw(std::string_view value)
{
    return QString::fromLatin1(value.data(), qsizetype(value.size()));
}

} // namespace

AudioSettingsObject::AudioSettingsObject(AudioSettings value, std::function<void(const AudioSettings&)> commit, QObject* parent)
    : QObject(parent)
    , value_(std::move(value))
    , commit_(std::move(commit))
{
}

void AudioSettingsObject::apply(const AudioSettings& stored)
{
    // The whole value is replaced before the first signal, so a slot that reads another field
    // already gets its new value. The old copy remains for the comparisons below.
    const AudioSettings old = std::exchange(value_, stored);
    if (old.inputDeviceID != stored.inputDeviceID)
        emit inputDeviceIDChanged();
    if (old.outputDeviceUID != stored.outputDeviceUID)
        emit outputDeviceUIDChanged();
    if (old.inputChannel != stored.inputChannel)
        emit inputChannelChanged();
    if (old.processingMode != stored.processingMode)
        emit processingModeChanged();
    if (old.echoMode != stored.echoMode)
        emit echoModeChanged();
    if (old.micGain != stored.micGain)
        emit micGainChanged();
    if (old.noiseSuppression != stored.noiseSuppression)
        emit noiseSuppressionChanged();
    if (old.highPass != stored.highPass)
        emit highPassChanged();
    if (old.agc != stored.agc)
        emit agcChanged();
}

void AudioSettingsObject::commit(AudioSettings changed)
{
    // A control that writes back the value it has just been given ends here, which keeps a two-way
    // binding from starting another round.
    if (changed == value_)
        return;
    // commit_ must hold a callable, since calling an empty std::function throws. value_ is left
    // alone here.
    commit_(changed);
}

void AudioSettingsObject::setInputDeviceID(const QString& id)
{
    AudioSettings changed = value_;
    changed.inputDeviceID = deviceChoice(id);
    commit(changed);
}

void AudioSettingsObject::setOutputDeviceUID(const QString& id)
{
    AudioSettings changed = value_;
    changed.outputDeviceUID = deviceChoice(id);
    commit(changed);
}

void AudioSettingsObject::setInputChannel(int channel)
{
    AudioSettings changed = value_;
    changed.inputChannel = std::max(channel, 0);
    // With 2 stored, writing -3 signals while the getter still returns 2, then commits 0. With 0
    // stored, the commit finds no difference, so this signal is the only one.
    if (changed.inputChannel != channel)
        emit inputChannelChanged(); // a control showing the refused value shows the stored one again
    commit(changed);
}

QString AudioSettingsObject::processingMode() const
{
    return raw(rawValue(value_.processingMode));
}

void AudioSettingsObject::setProcessingMode(const QString& mode)
{
    std::optional<ProcessingMode> parsed = processingModeFromRaw(mode.toStdString());
    // Text that names no mode leaves the setting alone. The signal goes out although nothing
    // changed, so that a bound control reads the stored mode again.
    if (!parsed) {
        emit processingModeChanged();
        return;
    }
    AudioSettings changed = value_;
    changed.processingMode = *parsed;
    commit(changed);
}

QString AudioSettingsObject::echoMode() const
{
    return raw(rawValue(value_.echoMode));
}

void AudioSettingsObject::setEchoMode(const QString& mode)
{
    std::optional<EchoMode> parsed = echoModeFromRaw(mode.toStdString());
    if (!parsed) {
        emit echoModeChanged();
        return;
    }
    AudioSettings changed = value_;
    changed.echoMode = *parsed;
    commit(changed);
}

void AudioSettingsObject::setMicGain(double gain)
{
    AudioSettings changed = value_;
    // std::clamp would hand NaN through, since comparisons with it are false, so non-finite input
    // keeps the stored gain. 9.0 becomes 4.0 and 0.1 becomes 0.5, while infinity does not become
    // 4.0.
    changed.micGain = std::isfinite(gain) ? std::clamp(gain, minimumGain, maximumGain) : value_.micGain;
    if (changed.micGain != gain)
        emit micGainChanged();
    commit(changed);
}

QString AudioSettingsObject::noiseSuppression() const
{
    return raw(rawValue(value_.noiseSuppression));
}

void AudioSettingsObject::setNoiseSuppression(const QString& level)
{
    std::optional<NoiseSuppression> parsed = noiseSuppressionFromRaw(level.toStdString());
    if (!parsed) {
        emit noiseSuppressionChanged();
        return;
    }
    AudioSettings changed = value_;
    changed.noiseSuppression = *parsed;
    commit(changed);
}

void AudioSettingsObject::setHighPass(bool on)
{
    AudioSettings changed = value_;
    changed.highPass = on;
    commit(changed);
}

void AudioSettingsObject::setAgc(bool on)
{
    AudioSettings changed = value_;
    changed.agc = on;
    commit(changed);
}

} // namespace rz
