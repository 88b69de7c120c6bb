import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// A button of the wizard's footer as the step describes it (`description`: label, symbol after the
// label, prominent, action); hidden while the step has none for it.
Button {
    id: button

    property var description
    readonly property string command: description ? description.action : ""
    readonly property string symbol: description ? description.symbol : ""

    objectName: "footer-" + command
    visible: description !== undefined
    text: description ? description.label : ""
    highlighted: description ? description.prominent : false

    contentItem: SymbolLabel {
        symbol: button.symbol
        text: button.text
        layoutDirection: Qt.RightToLeft
        color: button.enabled ? button.palette.buttonText : button.palette.placeholderText
    }
}
