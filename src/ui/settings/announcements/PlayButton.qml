import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// The play/stop button of a greeting or template row: the accent-coloured play symbol, or
// the stop symbol while its file plays. The owner plays or stops through the page's player.
ToolButton {
    id: button

    property bool playing
    property int symbolSize: TextStyles.title2 + 4
    readonly property string symbol: playing ? "stop.circle.fill" : "play.circle.fill"
    property string tooltip: playing ? "Stoppen" : "Anhören"
    // What is played, for screen readers.
    property string subject

    flat: true
    padding: 2
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    ToolTip.visible: hovered
    ToolTip.text: tooltip
    ToolTip.delay: 600
    Accessible.name: subject !== "" ? tooltip + " " + subject : tooltip

    contentItem: SymbolIcon {
        symbol: button.symbol
        size: button.symbolSize
        color: button.enabled ? Theme.accentColor : palette.placeholderText
    }
}
