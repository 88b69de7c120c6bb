import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A line of the finish page's summary: a green tick when it works, a grey minus with
// "(übersprungen)" when an optional part was left out, a red cross otherwise.
RowLayout {
    id: row

    property string title
    property bool ok: false
    property bool optional: false
    readonly property string mark: ok ? "checkmark.circle.fill" : optional ? "minus.circle" : "xmark.circle.fill"

    spacing: 10
    Layout.fillWidth: true

    SymbolIcon {
        objectName: "summaryMark"
        symbol: row.mark
        size: TextStyles.title3 + 3
        color: row.ok ? SystemColors.green : row.optional ? row.palette.placeholderText : SystemColors.red
        Layout.alignment: Qt.AlignVCenter
    }
    Label {
        id: title
        objectName: "summaryTitle"
        text: row.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        // Beside "(übersprungen)" only as wide as its text (implicitWidth would follow the
        // wrapping), down to what a narrow window leaves.
        Layout.maximumWidth: skipped.visible ? Math.ceil(titleWidth.advanceWidth) + 1 : Infinity
    }
    TextMetrics {
        id: titleWidth
        font: title.font
        text: row.title
    }
    Label {
        id: skipped
        objectName: "summarySkipped"
        visible: !row.ok && row.optional
        text: "(übersprungen)"
        color: row.palette.placeholderText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
