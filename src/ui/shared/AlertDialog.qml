import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A short message in a modal box over its window, with one button "OK" (the cancel action:
// Escape closes it too). The title is "Hinweis" unless the user of it says otherwise.
Dialog {
    id: alert

    property string message

    title: "Hinweis"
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
        text: alert.title
        visible: text !== ""
        font.pixelSize: TextStyles.title3
        font.bold: true
        wrapMode: Text.Wrap
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
    }

    contentItem: Label {
        objectName: "alertMessage"
        // "FRITZ!Box" stays on one line: a line may otherwise break after its "!".
        text: alert.message.replace(/FRITZ!Box/g, "FRITZ!\u2060Box")
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            objectName: "alertOK"
            text: "OK"
            highlighted: true
            Layout.margins: 14
            Layout.minimumWidth: 80
            onClicked: alert.close()
        }
    }
}
