import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// The placeholder of a list or page with nothing to show: a large grey symbol, a title and a
// description below it, centred.
ColumnLayout {
    id: empty

    property string symbol
    property string title
    property string description

    spacing: 8

    SymbolIcon {
        symbol: empty.symbol
        size: 44
        color: palette.placeholderText
        visible: empty.symbol !== ""
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        text: empty.title
        font.pixelSize: TextStyles.title3
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        text: empty.description
        visible: text !== ""
        color: palette.placeholderText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
