import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// One message of the SIP log: a line with its direction, summary and time, which opens to
// the message's full text (selectable, monospaced).
ColumnLayout {
    id: row

    required property string entryId
    required property bool outgoing
    required property string summary
    required property string time
    required property string text
    property bool expanded: false

    spacing: 4

    ItemDelegate {
        objectName: "disclosure"
        Layout.fillWidth: true
        onClicked: row.expanded = !row.expanded

        contentItem: RowLayout {
            spacing: 8

            SymbolIcon {
                symbol: row.expanded ? "chevron.down" : "chevron.right"
                size: 12
                color: palette.placeholderText
            }
            SymbolIcon {
                symbol: row.outgoing ? "arrow.up.right.circle.fill" : "arrow.down.left.circle.fill"
                color: row.outgoing ? SystemColors.blue : SystemColors.green
                size: 16
            }
            Label {
                text: row.outgoing ? "Computer →" : "→ Computer"
                color: palette.placeholderText
                Layout.preferredWidth: 80
            }
            Label {
                text: row.summary
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: row.time
                color: palette.placeholderText
            }
        }
    }
    TextEdit {
        objectName: "fullText"
        visible: row.expanded
        text: row.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.family: "monospace"
        font.pixelSize: TextStyles.caption
        color: palette.text
        Layout.fillWidth: true
        Layout.leftMargin: 40
        Layout.rightMargin: 16
        Layout.bottomMargin: 8
    }
}
