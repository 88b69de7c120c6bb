import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Setup

// Values the user copies into the router's pages: a title, one row per value (label and
// value; labels are unique), and a note. "Kopieren" puts the value on the clipboard, which
// lets go of it a minute later; the row copied last reads "Kopiert ✓" for as long as the box
// lives.
WizardBox {
    id: box

    property string title
    // [{label, value, secret (optional)}, …]
    property var rows: []
    property string note
    // The label of the row copied last.
    property string copied

    tint: SystemColors.grey
    strength: 0.15
    padding: 16

    ColumnLayout {
        width: box.availableWidth
        spacing: 10

        Label {
            text: box.title
            textFormat: Text.PlainText
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            model: box.rows
            delegate: CredentialRow {
                required property var modelData
                objectName: "credentialRow-" + modelData.label
                label: modelData.label
                value: modelData.value
                secret: modelData.secret === true
            }
            onItemAdded: (index, item) => {
                const row = item as CredentialRow
                row.copied = Qt.binding(() => box.copied === row.label)
                row.copyRequested.connect(() => {
                    CredentialClipboard.copy(row.value)
                    box.copied = row.label
                })
            }
        }
        Label {
            text: box.note
            textFormat: Text.PlainText
            font.pixelSize: TextStyles.caption
            color: box.palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
