#pragma once

#include "calls/PhoneController.h"
#include "media/devices/AudioDevices.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>

namespace rz {

class SettingsPanes;

// What AudioControlsView shows beside the controller's own values: the device pickers with
// the system's defaults first, the input channel picker, the devices a call would use and the
// processing the automatic route policy would choose for them (read from the sound server on
// every change, as the panel redraws), and its actions.
class AudioPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rz::PhoneController* phone READ phone WRITE setPhone NOTIFY phoneChanged)
    // [{id, title, symbol}]: "" (the system's default) first, then the controller's devices.
    Q_PROPERTY(QVariantList inputChoices READ inputChoices NOTIFY changed)
    Q_PROPERTY(QVariantList outputChoices READ outputChoices NOTIFY changed)
    // [{value, title}]; empty below two input channels.
    Q_PROPERTY(QVariantList channelChoices READ channelChoices NOTIFY changed)
    // "USB · 1 Kanal · 48000 Hz" of the devices a call would use; "" without one.
    Q_PROPERTY(QString inputDeviceLine READ inputDeviceLine NOTIFY changed)
    Q_PROPERTY(QString outputDeviceLine READ outputDeviceLine NOTIFY changed)
    Q_PROPERTY(QString planReason READ planReason NOTIFY changed)
    Q_PROPERTY(QString processingSummary READ processingSummary NOTIFY changed)
    Q_PROPERTY(bool showsEchoNote READ showsEchoNote NOTIFY changed)
    Q_PROPERTY(bool showsAirPodsNote READ showsAirPodsNote NOTIFY changed)
    Q_PROPERTY(QString echoNote READ echoNote CONSTANT)
    Q_PROPERTY(QString airPodsNote READ airPodsNote CONSTANT)

public:
    using Catalogue = std::function<AudioDeviceList()>;

    // The session's sound server until a controller is given, then the controller's.
    explicit AudioPanelModel(QObject* parent = nullptr);

    PhoneController* phone() const { return phone_; }
    void setPhone(PhoneController* phone);
    void setCatalogue(Catalogue catalogue);

    const QVariantList& inputChoices() const { return inputChoices_; }
    const QVariantList& outputChoices() const { return outputChoices_; }
    const QVariantList& channelChoices() const { return channelChoices_; }
    const QString& inputDeviceLine() const { return inputDeviceLine_; }
    const QString& outputDeviceLine() const { return outputDeviceLine_; }
    const QString& planReason() const { return planReason_; }
    const QString& processingSummary() const { return processingSummary_; }
    bool showsEchoNote() const { return showsEchoNote_; }
    bool showsAirPodsNote() const { return showsAirPodsNote_; }
    QString echoNote() const;
    QString airPodsNote() const;

    // Reads the defaults and the route preview anew.
    Q_INVOKABLE void update();
    // "Geräte aktualisieren" (and when the panel comes on screen): the controller's lists anew.
    Q_INVOKABLE void refreshDevices();
    // The test buttons: the running test stops; the other one starts after it.
    Q_INVOKABLE void toggleTest(int mode);
    // "Mikrofon-Einstellungen des Systems …": the desktop's input settings.
    Q_INVOKABLE void openMicrophoneSettings();

signals:
    void phoneChanged();
    void changed();

private:
    QPointer<PhoneController> phone_;
    QList<QMetaObject::Connection> connections_;
    Catalogue catalogue_;
    QVariantList inputChoices_;
    QVariantList outputChoices_;
    QVariantList channelChoices_;
    QString inputDeviceLine_;
    QString outputDeviceLine_;
    QString planReason_;
    QString processingSummary_;
    bool showsEchoNote_ = false;
    bool showsAirPodsNote_ = false;
};

} // namespace rz
