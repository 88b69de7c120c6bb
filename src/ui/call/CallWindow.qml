import QtQuick
import QtQuick.Controls
import ReziziRiza.Call

// The call window "Anruf", one per call (CallWindowController makes and closes it): no close
// button, and a close the window manager offers anyway is refused; it can be minimised,
// resized and moved. A panel, so bringing the main window forward never picks it.
ApplicationWindow {
    id: window

    objectName: "callWindow"
    readonly property bool panel: true
    readonly property size fittingSize: Qt.size(view.implicitWidth, view.implicitHeight)
    readonly property alias view: view

    title: "Anruf"
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowMinimizeButtonHint
           | Qt.WindowMaximizeButtonHint
    minimumWidth: 460
    minimumHeight: 300

    onClosing: (close) => close.accepted = false

    // A window sized to the view (not to a frame the user kept) follows the view as it grows
    // from ringing to a call with its controls, up to the screen, until the user resizes it.
    property bool growsWithView: false
    property int grownHeight: 0
    readonly property int wantedHeight: Math.min(Math.ceil(view.implicitHeight), Screen.desktopAvailableHeight - 60)
    function grow() {
        if (growsWithView && visible && wantedHeight > height) {
            grownHeight = wantedHeight
            height = wantedHeight
        }
    }
    onWantedHeightChanged: grow()
    onVisibleChanged: grow()
    onHeightChanged: if (grownHeight !== 0 && height !== grownHeight) growsWithView = false

    ActiveCallView {
        id: view
        anchors.fill: parent
    }
}
