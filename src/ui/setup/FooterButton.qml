import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// A button of the wizard's footer as the step describes it (`spec`: label, symbol after the
// label, prominent, action); hidden while the step has none for it.
Button {
    id: button

    property var spec
    readonly property string command: spec ? spec.action : ""
    readonly property string symbol: spec ? spec.symbol : ""

    objectName: "footer-" + command
    visible: spec !== undefined
    text: spec ? spec.label : ""
    highlighted: spec ? spec.prominent : false

    contentItem: SymbolLabel {
        symbol: button.symbol
        text: button.text
        layoutDirection: Qt.RightToLeft
        color: button.enabled ? button.palette.buttonText : button.palette.placeholderText
    }
}
