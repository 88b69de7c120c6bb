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

    ActiveCallView {
        id: view
        anchors.fill: parent
    }
}
