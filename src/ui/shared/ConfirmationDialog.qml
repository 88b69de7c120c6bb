import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A question before an action that cannot be undone: the title, a sentence, "Abbrechen" and
// the action's own button (red while `destructive`). Escape cancels.
Dialog {
    id: confirmation

    property string message
    property string confirmText
    property bool destructive: true

    signal confirmed()
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.max(0, Math.min(400, parent ? parent.width - 40 : 400))
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    topPadding: 10
    bottomPadding: 6

    background: Rectangle {
        color: palette.window
        radius: 10
        border.color: palette.mid
    }
    header: Label {
        text: confirmation.title
        visible: text !== ""
        font.pixelSize: TextStyles.title3
        font.bold: true
        wrapMode: Text.Wrap
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
    }
    onAccepted: confirmed()
    onRejected: cancelled()

    contentItem: Label {
        // "FRITZ!Box" stays on one line: a line may otherwise break after its "!".
        text: confirmation.message.replace(/FRITZ!Box/g, "FRITZ!\u2060Box")
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        visible: text !== ""
    }

    footer: RowLayout {
        spacing: 8

        Item { Layout.fillWidth: true }
        Button {
            objectName: "confirmationCancel"
            text: "Abbrechen"
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            onClicked: confirmation.reject()
        }
        Button {
            objectName: "confirmationConfirm"
            text: confirmation.confirmText
            palette.buttonText: confirmation.destructive ? SystemColors.red : confirmation.palette.buttonText
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            Layout.rightMargin: 14
            onClicked: confirmation.accept()
        }
    }
}
