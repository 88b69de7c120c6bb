import QtQuick
import QtQuick.Layouts
import ReziziRiza.Shared

// The form section "Zugriffe & Berechtigungen" of the permissions page and the wizard's
// permissions step: what the telephone needs of the system, each with its state, a green or
// orange mark and a button that asks for it or opens the desktop's settings for it.
FormSection {
    id: section

    property alias model: permissions

    header: "Zugriffe & Berechtigungen"
    footer: "Hier siehst du den Stand und kommst direkt zur passenden Systemeinstellung."

    PermissionsModel {
        id: permissions
        store: Store
        phone: Phone
    }

    // Each time the section comes on screen the microphone's state is read anew.
    onVisibleChanged: if (visible) permissions.refreshMicrophone()

    Repeater {
        model: permissions
        onItemAdded: (index, item) => item.activated.connect(() => permissions.act(item.key))

        PermissionRow {
            Layout.fillWidth: true
        }
    }
}
