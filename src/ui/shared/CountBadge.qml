import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// A count in a small capsule, as the sidebar shows unseen missed calls and new messages; no
// capsule at all for 0. `highlighted` draws it for a selected row.
Rectangle {
    id: badge

    property int count
    property bool highlighted: false

    visible: count > 0
    implicitWidth: Math.max(implicitHeight, number.implicitWidth + 12)
    implicitHeight: number.implicitHeight + 4
    radius: height / 2
    color: highlighted ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(0.5, 0.5, 0.52, 0.28)

    Label {
        id: number
        anchors.centerIn: parent
        text: badge.count > 999 ? "999+" : String(badge.count)
        font.pixelSize: TextStyles.caption
        font.bold: true
        color: badge.highlighted ? badge.palette.highlightedText : badge.palette.windowText
    }
}
