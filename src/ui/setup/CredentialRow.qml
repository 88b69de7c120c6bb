import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// One value of a credential box: its label, the value in bold monospace that the mouse can
// select, and the copy button, which reads "Kopiert ✓" while this row was copied last.
RowLayout {
    id: row

    property string label
    property string value
    property bool copied: false
    signal copyRequested()

    spacing: 10
    Layout.fillWidth: true

    Label {
        text: row.label
        textFormat: Text.PlainText
        color: row.palette.placeholderText
        elide: Text.ElideRight
        Layout.preferredWidth: 110
    }
    TextEdit {
        objectName: "credentialValue"
        text: row.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        font.family: "monospace"
        font.pixelSize: TextStyles.title3
        font.bold: true
        color: row.palette.text
        selectionColor: row.palette.highlight
        selectedTextColor: row.palette.highlightedText
        wrapMode: TextEdit.WrapAnywhere
        Layout.fillWidth: true
    }
    Button {
        id: copyButton
        objectName: "copyButton"
        text: row.copied ? "Kopiert ✓" : "Kopieren"
        Accessible.name: text + " " + row.label
        contentItem: SymbolLabel {
            symbol: "doc.on.doc"
            text: copyButton.text
        }
        onClicked: row.copyRequested()
    }
}
