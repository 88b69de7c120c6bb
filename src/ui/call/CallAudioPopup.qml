import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// The popup at "Ton": microphone and speaker without the tests, and a restart of the sound.
// The usual dismissal (Escape, a click beside it) closes only the popup. It opens above its
// button and stays inside the window (moved along, made lower where the window is short); the
// shared panel takes its compact layout, so nothing scrolls sideways.
Popup {
    id: popup

    property Item anchorItem
    property bool shown: false
    signal dismissed()

    readonly property int roomAcross: anchorItem ? anchorItem.Window.width - 2 * margins : 440
    readonly property int roomDown: anchorItem ? anchorItem.Window.height - 2 * margins : 520

    parent: anchorItem
    x: anchorItem ? (anchorItem.width - width) / 2 : 0
    y: -height - 6
    width: Math.min(440, roomAcross)
    height: Math.min(520, roomDown)
    margins: 8
    padding: 10
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onShownChanged: shown ? popup.open() : popup.close()
    onClosed: if (shown) dismissed()

    Flickable {
        id: scroller
        objectName: "audioPopupScroller"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.implicitHeight
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 12

            Label {
                text: "Mikrofon & Lautsprecher"
                font.weight: Font.DemiBold
            }
            AudioControlsView {
                objectName: "audioControls"
                showTest: false
                compact: true
                visible: popup.visible
                Layout.fillWidth: true
            }
            Button {
                objectName: "restartAudioButton"
                contentItem: SymbolLabel {
                    symbol: "arrow.triangle.2.circlepath"
                    text: "Ton neu starten"
                }
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Hilft, wenn nach dem Aufsetzen der Kopfhörer nichts zu hören ist."
                onClicked: Phone.restartAudio()
            }
        }
    }
}
