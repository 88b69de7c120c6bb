#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

namespace rz {

class FritzBoxSync;
class PhoneController;
class PhoneStore;
class ScheduleStatus;
class ThemeSettings;

// What the settings home shows of the shared objects: the one-line summary of every page
// (SettingsSummaries), kept current as any of the four objects changes, and the schedule's
// also at every whole minute.
//   SettingsHome { id: home }   home.summaries[SettingsPage.Value.phone]
class SettingsHome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // One text per page, indexed by SettingsPage.
    Q_PROPERTY(QStringList summaries READ summaries NOTIFY summariesChanged)

public:
    // The shared objects (SharedObjects), unless a test hands others.
    explicit SettingsHome(QObject* parent = nullptr);
    ~SettingsHome() override;

    struct Sources {
        PhoneStore* store = nullptr;
        PhoneController* phone = nullptr;
        FritzBoxSync* fritzBox = nullptr;
        ThemeSettings* theme = nullptr;
    };
    void setSources(const Sources& sources);

    const QStringList& summaries() const { return summaries_; }

signals:
    void summariesChanged();

private:
    template <typename Sender, typename Signal>
    void follow(Sender* sender, Signal signal)
    {
        connections_.append(connect(sender, signal, this, &SettingsHome::refresh));
    }
    void refresh();
    QStringList compute() const;

    QPointer<PhoneStore> store_;
    QPointer<PhoneController> phone_;
    QPointer<FritzBoxSync> fritzBox_;
    QPointer<ThemeSettings> theme_;
    ScheduleStatus* schedule_ = nullptr;
    QList<QMetaObject::Connection> connections_;
    QStringList summaries_;
};

} // namespace rz
