import QtQuick
import QtQuick.Layouts
import ReziziRiza.Shared

// The page "Zugriffe & Berechtigungen": the shared permissions section, the same the setup
// wizard shows.
SettingsForm {
    id: page

    objectName: "permissionsSettings"

    PermissionsSection {
        objectName: "permissions"
        Layout.fillWidth: true
    }
}
