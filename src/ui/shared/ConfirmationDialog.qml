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

    // The heights of the wrapped title and message as the dialog takes them, a moment after
    // they change.
    property real titleHeight: 0
    property real messageHeight: 0
    property var pendingHeights: ({})
    function heightsChanged(which, height) {
        pendingHeights[which] = height
        heightsLater.restart()
    }
    Timer {
        id: heightsLater
        interval: 0
        onTriggered: {
            if (confirmation.pendingHeights.title !== undefined)
                confirmation.titleHeight = confirmation.pendingHeights.title
            if (confirmation.pendingHeights.message !== undefined)
                confirmation.messageHeight = confirmation.pendingHeights.message
            confirmation.pendingHeights = {}
        }
    }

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
    // The title wraps like the message, its height told a moment later as well.
    header: Item {
        visible: confirmation.title !== ""
        implicitHeight: confirmation.titleHeight
        Label {
            width: parent.width
            text: confirmation.title
            font.pixelSize: TextStyles.title3
            font.bold: true
            wrapMode: Text.Wrap
            topPadding: 20
            leftPadding: 20
            rightPadding: 20
            onImplicitHeightChanged: confirmation.heightsChanged("title", implicitHeight)
            Component.onCompleted: confirmation.titleHeight = implicitHeight
        }
    }
    onAccepted: confirmed()
    onRejected: cancelled()

    // The message wraps to the dialog's width. Its height reaches the dialog a moment later:
    // told at once, it asked the dialog for its height while the dialog worked it out (a
    // binding loop) whenever the window's width moved the dialog's.
    contentItem: Item {
        visible: confirmation.message !== ""
        implicitHeight: confirmation.messageHeight
        Label {
            width: parent.width
            // "FRITZ!Box" stays on one line: a line may otherwise break after its "!".
            text: confirmation.message.replace(/FRITZ!Box/g, "FRITZ!\u2060Box")
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            onImplicitHeightChanged: confirmation.heightsChanged("message", implicitHeight)
            Component.onCompleted: confirmation.messageHeight = implicitHeight
        }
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
