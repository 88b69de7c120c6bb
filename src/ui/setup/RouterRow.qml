import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A row of the router list: the kind's symbol in its colour, its title and subtitle, the
// green mark of the chosen kind, and a chevron. The whole row, empty space included, is one
// button.
AbstractButton {
    id: row

    property string symbol
    property color tint
    property string subtitle
    property bool marked: false

    Layout.fillWidth: true
    padding: 14
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    background: Rectangle {
        radius: 12
        color: Qt.alpha(row.palette.text, row.down ? 0.12 : row.hovered ? 0.08 : 0.05)
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.accentColor
    }
    contentItem: RowLayout {
        spacing: 14

        SymbolIcon {
            symbol: row.symbol
            size: TextStyles.title2 + 5
            color: row.tint
            Layout.preferredWidth: 34
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            Label {
                text: row.text
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: row.subtitle
                font.pixelSize: TextStyles.callout
                color: row.palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        SymbolIcon {
            objectName: "chosenMark"
            visible: row.marked
            symbol: "checkmark.circle.fill"
            size: TextStyles.title3 + 3
            color: SystemColors.green
        }
        SymbolIcon {
            symbol: "chevron.right"
            size: TextStyles.body + 3
            color: row.palette.placeholderText
        }
    }
}
