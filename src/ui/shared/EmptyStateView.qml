import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// What a page shows where its list has nothing: a large grey symbol, a title, a sentence and
// optionally one button (`actionText`, `actionTriggered`). Centre it on the page.
ColumnLayout {
    id: empty

    property string symbol
    property string title
    property string description
    property string actionText

    signal actionTriggered()

    spacing: 8
    width: Math.min(implicitWidth, parent ? parent.width - 40 : implicitWidth)

    SymbolIcon {
        symbol: empty.symbol
        size: 44
        color: palette.placeholderText
        visible: empty.symbol !== ""
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        text: empty.title
        font.pixelSize: TextStyles.title2
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.maximumWidth: 420
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        text: empty.description
        visible: text !== ""
        color: palette.placeholderText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.maximumWidth: 420
        Layout.alignment: Qt.AlignHCenter
    }
    Button {
        objectName: "emptyStateAction"
        text: empty.actionText
        visible: text !== ""
        highlighted: true
        Layout.topMargin: 6
        Layout.alignment: Qt.AlignHCenter
        onClicked: empty.actionTriggered()
    }
}
