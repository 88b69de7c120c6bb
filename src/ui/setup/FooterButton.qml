import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// A button of the wizard's footer: its label with, when given, a symbol after it.
Button {
    id: button

    property string symbol
    property string command

    contentItem: SymbolLabel {
        symbol: button.symbol
        text: button.text
        layoutDirection: Qt.RightToLeft
        color: button.enabled ? button.palette.buttonText : button.palette.placeholderText
    }
}
