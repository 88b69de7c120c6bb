/*
 * Opens folders and system settings panes outside the application, taking the panes and the store
 * from the shared objects at each call.
 */
#include "ui/settings/SettingsDesktop.h"

#include "platform/desktop/SettingsPanes.h"
#include "store/PhoneStore.h"
#include "ui/shared/SharedObjects.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace rz {

bool SettingsDesktop::showFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // A folder not yet made could not be opened, so it is created first with its missing parents;
    // an existing one is left as it is.
    QDir().mkpath(folder);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void SettingsDesktop::openNotificationSettings() const
{
    SharedObjects::settingsPanes().open(SettingsPanes::Pane::notifications);
}

void SettingsDesktop::openDefaultApplications() const
{
    SharedObjects::settingsPanes().open(SettingsPanes::Pane::defaultApplications);
}

void SettingsDesktop::showDataFolder() const
{
    // Without a shared store there is no folder to name, and nothing opens.
    if (PhoneStore* store = SharedObjects::get().store)
        showFolder(store->dataFolder());
}

} // namespace rz
