import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// The header of the router's answering machine on the messages page: its title, the spinner
// while the router is read, and "Neu laden".
Item {
    id: header
    implicitWidth: 480
    implicitHeight: 36

    Label {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "FRITZ!Box-Anrufbeantworter"
        font.pixelSize: TextStyles.caption
        font.bold: true
        color: header.palette.placeholderText
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        BusyIndicator {
            objectName: "syncSpinner"
            width: 18
            height: 18
            running: FritzBox.isSyncing
            visible: FritzBox.isSyncing
        }
        ToolButton {
            id: reload
            objectName: "reloadButton"
            flat: true
            enabled: !FritzBox.isSyncing
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Neu laden"
            Accessible.name: ToolTip.text
            onClicked: FritzBox.refresh()
            contentItem: SymbolIcon {
                symbol: "arrow.clockwise"
                size: 14
                color: reload.palette.buttonText
            }
        }
    }
}
