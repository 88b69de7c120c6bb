#pragma once

#include "media/devices/AudioDeviceInfo.h"

#include <QObject>
#include <QString>

namespace rz {

// One microphone or speaker of the controller's device lists as QML reads it
// (Phone.inputDevices[i].menuTitle); C++ keeps the AudioDeviceInfo itself.
struct AudioDeviceEntry {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    // The name, " · " and the German kind label.
    Q_PROPERTY(QString menuTitle READ menuTitle CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    // The kind's raw value ("builtIn", "usb", "bluetooth" …).
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(int inputChannels READ inputChannels CONSTANT)
    Q_PROPERTY(int outputChannels READ outputChannels CONSTANT)
    // The nominal rate ("48000 Hz", "? Hz").
    Q_PROPERTY(QString formatText READ formatText CONSTANT)
    Q_PROPERTY(bool hasHardwareInputVolume READ hasHardwareInputVolume CONSTANT)
    Q_PROPERTY(bool looksLikeAirPods READ looksLikeAirPods CONSTANT)

public:
    AudioDeviceEntry() = default;
    explicit AudioDeviceEntry(AudioDeviceInfo device) : device_(std::move(device)) {}

    const AudioDeviceInfo& device() const { return device_; }
    QString id() const { return QString::fromStdString(device_.id); }
    QString name() const { return QString::fromStdString(device_.name); }
    QString menuTitle() const { return QString::fromStdString(device_.menuTitle()); }
    QString symbol() const { return QString::fromStdString(device_.symbol()); }
    QString kind() const
    {
        const std::string_view raw = rawValue(device_.kind);
        return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    }
    int inputChannels() const { return device_.inputChannels; }
    int outputChannels() const { return device_.outputChannels; }
    QString formatText() const { return QString::fromStdString(device_.formatText()); }
    bool hasHardwareInputVolume() const { return device_.hasHardwareInputVolume; }
    bool looksLikeAirPods() const { return device_.looksLikeAirPods(); }

    bool operator==(const AudioDeviceEntry&) const = default;

private:
    AudioDeviceInfo device_;
};

} // namespace rz
