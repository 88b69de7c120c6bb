import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// One row of the permissions section: the thing's symbol, its title with a green or orange
// mark, its status below, and its button when it has one: beside them, or below them in a
// narrow window.
GridLayout {
    id: row

    required property string key
    required property string symbol
    required property string title
    required property string status
    required property bool ok
    required property string buttonTitle
    signal activated()

    objectName: "row-" + key
    // By the window's width: the row's own follows from where the button stands.
    readonly property bool narrow: Window.width > 0 && Window.width < 440
    columnSpacing: 10
    rowSpacing: 6

    SymbolIcon {
        symbol: row.symbol
        size: 18
        color: palette.placeholderText
        Layout.preferredWidth: 20
        Layout.alignment: Qt.AlignTop
        Layout.row: 0
        Layout.column: 0
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Layout.row: 0
        Layout.column: 1

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            // The title keeps its width where there is room and wraps in a narrow window, so
            // that the button beside it stays inside.
            Label {
                id: title
                text: row.title
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                // The text's own width, not implicitWidth, which follows the wrapping.
                Layout.maximumWidth: Math.ceil(titleWidth.advanceWidth) + 1
            }
            TextMetrics {
                id: titleWidth
                font: title.font
                text: row.title
            }
            SymbolIcon {
                objectName: "mark"
                symbol: row.ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                color: row.ok ? SystemColors.green : SystemColors.orange
                size: TextStyles.caption + 2
            }
        }
        Label {
            objectName: "status"
            text: row.status
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    Button {
        objectName: "button"
        visible: row.buttonTitle !== ""
        text: row.buttonTitle
        onClicked: row.activated()
        Layout.alignment: Qt.AlignTop | Qt.AlignLeft
        Layout.row: row.narrow ? 1 : 0
        Layout.column: row.narrow ? 1 : 2
    }
}
