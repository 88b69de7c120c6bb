#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace rz {

// Whether the desktop asks for dark windows: the setting "color-scheme" of the namespace
// "org.freedesktop.appearance", read through the desktop portal's Settings interface and
// followed through its SettingChanged signal. Light while no portal answers (1 means dark, 0
// no preference, 2 light). The first reading is asynchronous, so a missing portal never
// delays the start.
class ColorSchemeWatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)

public:
    explicit ColorSchemeWatcher(QDBusConnection bus, QObject* parent = nullptr);

    bool prefersDark() const { return prefersDark_; }
    // Whether the first reading has come back (answer or error).
    bool answered() const { return answered_; }

signals:
    void prefersDarkChanged();
    void answeredChanged();

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void apply(const QVariant& value);

    QDBusConnection bus_;
    bool prefersDark_ = false;
    bool answered_ = false;
};

} // namespace rz
