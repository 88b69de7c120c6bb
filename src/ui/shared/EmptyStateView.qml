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
    // Prominent: filled in the accent colour, as the page's one suggested action.
    Button {
        id: action
        objectName: "emptyStateAction"
        text: empty.actionText
        visible: text !== ""
        leftPadding: 14
        rightPadding: 14
        topPadding: 6
        bottomPadding: 6
        Layout.topMargin: 6
        Layout.alignment: Qt.AlignHCenter
        onClicked: empty.actionTriggered()
        background: Rectangle {
            implicitHeight: 28
            radius: 6
            color: action.down ? Qt.darker(action.palette.highlight, 1.15) : action.palette.highlight
            border.width: action.visualFocus ? 2 : 0
            border.color: Qt.lighter(action.palette.highlight, 1.4)
        }
        contentItem: Label {
            text: action.text
            color: action.palette.highlightedText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
