import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A symbol and a text side by side, as a button's or a row's label. A label that may be
// longer than its place wraps (`wrapMode`) once its owner limits its width.
RowLayout {
    id: label

    property string symbol
    property string text
    property color color: palette.buttonText
    property int pixelSize: TextStyles.body
    property int wrapMode: Text.NoWrap

    spacing: 6

    SymbolIcon {
        symbol: label.symbol
        size: label.pixelSize + 2
        color: label.color
    }
    Label {
        text: label.text
        color: label.color
        font.pixelSize: label.pixelSize
        wrapMode: label.wrapMode
        Layout.fillWidth: true
    }
}
