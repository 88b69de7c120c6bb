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
        objectName: "summaryTitle"
        text: row.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: !skipped.visible
    }
    Label {
        id: skipped
        objectName: "summarySkipped"
        visible: !row.ok && row.optional
        text: "(übersprungen)"
        color: row.palette.placeholderText
        Layout.fillWidth: true
    }
}
