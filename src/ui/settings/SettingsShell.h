#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace rz {

class ReziziRizaApp;

// What the settings change of the application shell (singleton SettingsShell): whether the
// tray icon shows ("showMenuBarIcon", standard preferences also in the presentation mode).
// Through the shell, which shows or hides the icon at once; without one (a view on its own)
// straight in the preferences.
class SettingsShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showMenuBarIcon READ showMenuBarIcon WRITE setShowMenuBarIcon NOTIFY showMenuBarIconChanged)

public:
    explicit SettingsShell(QObject* parent = nullptr);

    bool showMenuBarIcon() const;
    void setShowMenuBarIcon(bool show);

signals:
    void showMenuBarIconChanged();

private:
    QPointer<ReziziRizaApp> app_;
};

} // namespace rz
