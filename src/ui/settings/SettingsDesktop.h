#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// What the settings pages hand to the desktop (singleton SettingsDesktop): its settings for
// notifications and for default applications (the settings panes; nothing happens, and no
// message shows, where the desktop has none), and the data folder in the file manager. No
// text of the user's ever reaches a command: the panes are fixed programs with fixed
// arguments, and the folder is opened as a file URL.
class SettingsDesktop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Creates the folder with every missing folder above it (a failure is ignored), then
    // asks the desktop to open it. False when the desktop took nothing.
    static bool showFolder(const QString& folder);

    Q_INVOKABLE void openNotificationSettings() const;
    Q_INVOKABLE void openDefaultApplications() const;
    // The store's data folder.
    Q_INVOKABLE void showDataFolder() const;
};

} // namespace rz
