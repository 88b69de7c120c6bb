#pragma once

#include "media/settings/AudioSettings.h"

#include <QObject>
#include <QString>

#include <functional>

namespace rz {

// The controller's audio settings as QML edits them, field by field (Phone.audioSettings.
// micGain = 2): each write builds the changed AudioSettings and hands it to the controller,
// which stores and applies it and gives the stored value back (apply), so that only fields
// that really changed are announced. Device choices are ids, "" following the system's
// default; the three modes are their raw strings.
class AudioSettingsObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString inputDeviceID READ inputDeviceID WRITE setInputDeviceID NOTIFY inputDeviceIDChanged)
    Q_PROPERTY(QString outputDeviceUID READ outputDeviceUID WRITE setOutputDeviceUID NOTIFY outputDeviceUIDChanged)
    // 0 picks the channel by itself; n takes input n.
    Q_PROPERTY(int inputChannel READ inputChannel WRITE setInputChannel NOTIFY inputChannelChanged)
    // "automatic" or "manual"
    Q_PROPERTY(QString processingMode READ processingMode WRITE setProcessingMode NOTIFY processingModeChanged)
    // "appleVoiceProcessing", "ducking" or "off"
    Q_PROPERTY(QString echoMode READ echoMode WRITE setEchoMode NOTIFY echoModeChanged)
    // 0.5 to 4.0; other values are brought into that range.
    Q_PROPERTY(double micGain READ micGain WRITE setMicGain NOTIFY micGainChanged)
    // "off", "light", "medium" or "strong"
    Q_PROPERTY(QString noiseSuppression READ noiseSuppression WRITE setNoiseSuppression NOTIFY noiseSuppressionChanged)
    Q_PROPERTY(bool highPass READ highPass WRITE setHighPass NOTIFY highPassChanged)
    Q_PROPERTY(bool agc READ agc WRITE setAgc NOTIFY agcChanged)

public:
    static constexpr double minimumGain = 0.5;
    static constexpr double maximumGain = 4.0;

    AudioSettingsObject(AudioSettings value, std::function<void(const AudioSettings&)> commit, QObject* parent = nullptr);

    const AudioSettings& value() const { return value_; }
    // The stored value; announces the fields that differ from the one shown.
    void apply(const AudioSettings& stored);

    QString inputDeviceID() const { return QString::fromStdString(value_.inputDeviceID.value_or(std::string())); }
    void setInputDeviceID(const QString& id);
    QString outputDeviceUID() const { return QString::fromStdString(value_.outputDeviceUID.value_or(std::string())); }
    void setOutputDeviceUID(const QString& id);
    int inputChannel() const { return value_.inputChannel; }
    void setInputChannel(int channel);
    QString processingMode() const;
    void setProcessingMode(const QString& mode);
    QString echoMode() const;
    void setEchoMode(const QString& mode);
    double micGain() const { return value_.micGain; }
    void setMicGain(double gain);
    QString noiseSuppression() const;
    void setNoiseSuppression(const QString& level);
    bool highPass() const { return value_.highPass; }
    void setHighPass(bool on);
    bool agc() const { return value_.agc; }
    void setAgc(bool on);

signals:
    void inputDeviceIDChanged();
    void outputDeviceUIDChanged();
    void inputChannelChanged();
    void processingModeChanged();
    void echoModeChanged();
    void micGainChanged();
    void noiseSuppressionChanged();
    void highPassChanged();
    void agcChanged();

private:
    void commit(AudioSettings changed);

    AudioSettings value_;
    std::function<void(const AudioSettings&)> commit_;
};

} // namespace rz
