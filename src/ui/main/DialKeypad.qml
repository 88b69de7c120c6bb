import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The dial pad's twelve keys in three columns; a key says which it is by keyPressed. The keys
// never take the keyboard, so typing stays in the field.
GridLayout {
    id: keypad

    property var keys: []

    signal keyPressed(string key)

    columns: 3
    columnSpacing: 12
    rowSpacing: 12

    Repeater {
        model: keypad.keys
        delegate: Button {
            required property string modelData
            objectName: "key-" + modelData
            text: modelData
            font.pixelSize: TextStyles.title2
            focusPolicy: Qt.NoFocus
            implicitHeight: 50
            Layout.preferredWidth: 80
            Layout.minimumWidth: 52
            Layout.maximumWidth: 80
            Layout.preferredHeight: 50
            Layout.fillWidth: true
            onClicked: (parent as DialKeypad).keyPressed(modelData)
        }
    }
}
