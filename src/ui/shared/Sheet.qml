import QtQuick
import QtQuick.Controls

// A modal sheet over its window: centred, the window behind it dimmed and out of reach. Only
// its own buttons close it, and Escape while `closesOnEscape` (the sheet's cancel action);
// a click beside it never does. Taller content than the window has room for scrolls in the
// sheet's own content.
Popup {
    id: sheet

    property bool closesOnEscape: true

    parent: Overlay.overlay
    anchors.centerIn: parent
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    modal: true
    focus: true
    padding: 0
    closePolicy: closesOnEscape ? Popup.CloseOnEscape : Popup.NoAutoClose

    background: Rectangle {
        color: sheet.palette.window
        radius: 10
        border.color: sheet.palette.mid
        border.width: 1
    }
}
