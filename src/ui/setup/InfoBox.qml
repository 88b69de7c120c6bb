import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A hint: an icon in the accent colour beside a title, a text shown as it stands, and an
// optional accessory under the text (the children, e.g. a button).
WizardBox {
    id: info

    property string icon
    property string title
    property string text
    default property alias accessory: accessoryColumn.data

    RowLayout {
        width: info.availableWidth
        spacing: 12

        SymbolIcon {
            symbol: info.icon
            size: TextStyles.title3 + 3
            color: Theme.accentColor
            Layout.preferredWidth: 26
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true

            Label {
                text: info.title
                textFormat: Text.PlainText
                font.bold: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "infoText"
                text: info.text
                textFormat: Text.PlainText
                color: info.palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ColumnLayout {
                id: accessoryColumn
                visible: children.length > 0
                Layout.fillWidth: true
            }
        }
    }
}
