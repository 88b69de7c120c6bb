import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// The popup at "Ton": microphone and speaker without the tests, and a restart of the sound.
// The usual dismissal (Escape, a click beside it) closes only the popup.
Popup {
    id: popup

    property Item anchorItem
    property bool shown: false
    signal dismissed()

    parent: anchorItem
    x: anchorItem ? (anchorItem.width - width) / 2 : 0
    y: -height - 6
    width: 460
    height: 520
    padding: 16
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onShownChanged: shown ? popup.open() : popup.close()
    onClosed: if (shown) dismissed()

    // The shared panel is wider than the popup: what does not fit scrolls sideways.
    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: column.width
        contentHeight: column.implicitHeight
        ScrollBar.horizontal: ScrollBar {}
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            width: Math.max(scroller.width, implicitWidth)
            spacing: 12

            Label {
                text: "Mikrofon & Lautsprecher"
                font.weight: Font.DemiBold
            }
            AudioControlsView {
                objectName: "audioControls"
                showTest: false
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
