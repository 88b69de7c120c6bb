import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// How the current call's connection and audio are doing, refreshed twice a second while it
// is shown: one line per value with a green tick or an orange triangle, and the last eight
// SIP messages, newest at the bottom. Without a call's media only "Noch keine Daten.".
ColumnLayout {
    id: view

    property alias model: diagnostics

    spacing: 4

    CallDiagnosticsModel {
        id: diagnostics
        phone: Phone
        running: view.visible
    }

    Label {
        objectName: "noData"
        visible: !diagnostics.hasData
        text: "Noch keine Daten."
        font.pixelSize: TextStyles.caption
        color: palette.placeholderText
    }
    Repeater {
        objectName: "rows"
        model: diagnostics.hasData ? diagnostics.rows : []

        RowLayout {
            id: line
            required property var modelData
            spacing: 6
            Layout.fillWidth: true

            SymbolIcon {
                symbol: line.modelData.ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                color: line.modelData.ok ? SystemColors.green : SystemColors.orange
                size: TextStyles.caption + 2
                Layout.alignment: Qt.AlignTop
            }
            Label {
                text: line.modelData.label
                font.pixelSize: TextStyles.caption
                Layout.preferredWidth: 140
                Layout.alignment: Qt.AlignTop
            }
            TextEdit {
                text: line.modelData.value
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }
        }
    }
    Label {
        visible: diagnostics.hasData
        text: "Letzte SIP-Nachrichten"
        font.pixelSize: TextStyles.caption
        font.weight: Font.DemiBold
        Layout.topMargin: 6
    }
    Repeater {
        objectName: "logLines"
        model: diagnostics.hasData ? diagnostics.logLines : []

        RowLayout {
            id: message
            required property var modelData
            spacing: 6
            Layout.fillWidth: true

            SymbolIcon {
                symbol: message.modelData.outgoing ? "arrow.up.right" : "arrow.down.left"
                color: message.modelData.outgoing ? SystemColors.blue : SystemColors.green
                size: TextStyles.caption + 2
            }
            Label {
                text: message.modelData.summary
                font.pixelSize: TextStyles.caption
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: message.modelData.time
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
            }
        }
    }
}
