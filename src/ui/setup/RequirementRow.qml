import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// One prerequisite: its icon, title and detail, and at the right the state mark — "ok" a
// green tick, "warning" an orange triangle, "info" a grey i.
RowLayout {
    id: row

    property string icon
    property string title
    property string detail
    property string state: "info"

    readonly property bool ok: state === "ok"
    readonly property bool warning: state === "warning"
    readonly property string stateSymbol: ok ? "checkmark.circle.fill" : warning ? "exclamationmark.triangle.fill" : "info.circle"

    spacing: 12
    Layout.fillWidth: true

    SymbolIcon {
        symbol: row.icon
        size: TextStyles.title3 + 3
        color: Theme.accentColor
        Layout.preferredWidth: 28
        Layout.alignment: Qt.AlignTop
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true

        Label {
            text: row.title
            textFormat: Text.PlainText
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "requirementDetail"
            text: row.detail
            textFormat: Text.PlainText
            color: row.palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    SymbolIcon {
        objectName: "requirementMark"
        symbol: row.stateSymbol
        size: TextStyles.title3 + 3
        color: row.ok ? SystemColors.green : row.warning ? SystemColors.orange : row.palette.placeholderText
        Layout.alignment: Qt.AlignTop
    }
}
