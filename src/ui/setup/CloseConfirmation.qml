import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// "Assistent beenden?": "Beenden" ends the wizard, "Weitermachen" (and Escape) goes on with
// it. Its column has a fixed width, so the wrapped sentence never feeds back into the size.
Dialog {
    id: confirmation

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.max(0, Math.min(420, parent ? parent.width - 40 : 420))
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    background: Rectangle {
        color: confirmation.palette.window
        radius: 10
        border.color: confirmation.palette.mid
    }

    contentItem: ColumnLayout {
        spacing: 10

        Label {
            text: "Assistent beenden?"
            font.pixelSize: TextStyles.title3
            font.bold: true
            wrapMode: Text.Wrap
            Layout.preferredWidth: confirmation.availableWidth
        }
        Label {
            text: "Du kannst ihn jederzeit wieder starten: Einstellungen → Einrichtungsassistent starten."
            wrapMode: Text.Wrap
            Layout.preferredWidth: confirmation.availableWidth
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 10
            Layout.preferredWidth: confirmation.availableWidth

            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "continueButton"
                text: "Weitermachen"
                onClicked: confirmation.close()
            }
            Button {
                objectName: "quitButton"
                text: "Beenden"
                highlighted: true
                onClicked: {
                    confirmation.close()
                    confirmation.confirmed()
                }
            }
        }
    }
}
