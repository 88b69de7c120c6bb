import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The rounded, lightly tinted box the wizard's hints, results and credentials sit in: the
// tint is `tint` at `strength`, the text colour at 5 % unless a step gives another.
Pane {
    id: box

    property color tint: palette.text
    property real strength: 0.05

    padding: 14
    Layout.fillWidth: true
    background: Rectangle {
        radius: 12
        color: Qt.alpha(box.tint, box.strength)
    }
}
