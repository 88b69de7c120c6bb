import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// One value of a credential box: its label, the value in bold monospace that the mouse can
// select, and the copy button, which reads "Kopiert ✓" while this row was copied last. A
// secret value (a password the program already keeps) shows dots until the eye reveals it.
RowLayout {
    id: row

    property string label
    property string value
    property bool secret: false
    property bool revealed: false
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
        text: row.secret && !row.revealed ? "•".repeat(Math.min(row.value.length, 16)) : row.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: !row.secret || row.revealed
        font.family: "monospace"
        font.pixelSize: TextStyles.title3
        font.bold: true
        color: row.palette.text
        selectionColor: row.palette.highlight
        selectedTextColor: row.palette.highlightedText
        // The dots of a hidden value stay on one line, cut where the row ends.
        wrapMode: row.secret && !row.revealed ? TextEdit.NoWrap : TextEdit.WrapAnywhere
        clip: row.secret && !row.revealed
        Layout.fillWidth: true
    }
    ToolButton {
        objectName: "revealButton"
        visible: row.secret
        flat: true
        focusPolicy: Qt.TabFocus
        Accessible.name: row.revealed ? "Kennwort verstecken" : "Kennwort zeigen"
        contentItem: SymbolIcon {
            symbol: row.revealed ? "eye.slash" : "eye"
            size: 16
            color: row.palette.placeholderText
        }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: row.revealed ? "Kennwort verstecken" : "Kennwort zeigen"
        onClicked: row.revealed = !row.revealed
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
