import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// The line's registration at the router as a coloured dot and a German sentence; the host
// passes the controller's state and failure message (RegistrationBadge { state:
// Phone.registration; message: Phone.registrationMessage }), so a new state shows at once.
Item {
    id: badge

    property int state: RegistrationState.Value.off
    property string message

    readonly property color dotColor: {
        switch (state) {
        case RegistrationState.Value.registering: return SystemColors.orange
        case RegistrationState.Value.registered: return SystemColors.green
        case RegistrationState.Value.failed: return SystemColors.red
        }
        return SystemColors.grey
    }
    readonly property string text: {
        switch (state) {
        case RegistrationState.Value.registering: return "Verbinde mit der FRITZ!Box …"
        case RegistrationState.Value.registered: return "Verbunden – bereit zum Telefonieren"
        case RegistrationState.Value.failed: return message
        }
        return "Nicht verbunden"
    }

    readonly property int spacing: 8
    // A narrow host (the main window's sidebar) sets a smaller text and a line limit.
    property alias font: label.font
    property alias maximumLineCount: label.maximumLineCount

    // Wraps to the width it is given and grows by the lines it needs.
    implicitWidth: 10 + spacing + label.implicitWidth
    implicitHeight: Math.max(10, label.height)

    Rectangle {
        objectName: "dot"
        width: 10
        height: 10
        radius: 5
        color: badge.dotColor
        anchors.verticalCenter: parent.verticalCenter
    }
    Label {
        id: label
        objectName: "text"
        x: 10 + badge.spacing
        width: Math.max(0, badge.width - x)
        anchors.verticalCenter: parent.verticalCenter
        text: badge.text
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
