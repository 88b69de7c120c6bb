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
    // Never so narrow that the quick-action panel beside the call would have to scroll away.
    minimumWidth: Math.min(view.minimumContentWidth, Screen.desktopAvailableWidth)
    minimumHeight: 300

    onClosing: (close) => close.accepted = false

    // A window sized to the view (not to a frame the user kept) grows with the view as it
    // changes from ringing to a call with its controls, up to the screen, until the user
    // resizes it. Whenever the quick-action panel, the keypad or the details come or go, any
    // window is sized to the view again, in both directions: the view's new size arrives once
    // its layout has run, so the window follows it for a moment after such a change.
    property bool growsWithView: false
    property int grownHeight: 0
    readonly property int wantedWidth: Math.min(Math.max(minimumWidth, Math.ceil(view.implicitWidth)),
                                                Screen.desktopAvailableWidth)
    readonly property int wantedHeight: Math.min(Math.max(minimumHeight, Math.ceil(view.implicitHeight)),
                                                 Screen.desktopAvailableHeight - 60)
    function grow() {
        if (growsWithView && visible && wantedHeight > height) {
            grownHeight = wantedHeight
            height = wantedHeight
        }
    }
    function fit() {
        if (!visible)
            return
        if (growsWithView)
            grownHeight = wantedHeight
        width = wantedWidth
        height = wantedHeight
    }
    function refit() {
        fitting.restart()
        fit()
    }
    Timer {
        id: fitting
        interval: 300
    }
    onWantedWidthChanged: if (fitting.running) fit()
    onWantedHeightChanged: fitting.running ? fit() : grow()
    onVisibleChanged: grow()
    onHeightChanged: if (grownHeight !== 0 && height !== grownHeight && !fitting.running) growsWithView = false

    Connections {
        target: view
        function onPanelVisibleChanged() { window.refit() }
        function onShowKeypadChanged() { window.refit() }
        function onShowDetailsChanged() { window.refit() }
    }

    ActiveCallView {
        id: view
        anchors.fill: parent
    }
}
