import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// Whether telephone links clicked in other programs open here: green while this program is
// the desktop's default for "tel" links; else orange with the steps that make it so. Asked
// anew each time the row appears and each time the program becomes active again.
ColumnLayout {
    id: row

    property alias check: linkCheck
    readonly property bool isDefault: linkCheck.isDefault

    spacing: 8
    Layout.fillWidth: true
    Layout.topMargin: 2
    Layout.bottomMargin: 2

    TelLinkCheck {
        id: linkCheck
    }
    onVisibleChanged: if (visible) linkCheck.check()

    RowLayout {
        objectName: "state"
        spacing: 6
        Layout.fillWidth: true

        SymbolIcon {
            symbol: row.isDefault ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
            size: TextStyles.body + 2
            color: row.isDefault ? SystemColors.green : SystemColors.orange
            Layout.alignment: Qt.AlignTop
        }
        Label {
            objectName: "stateText"
            text: row.isDefault
                  ? "ReziziRiza ist als „Standard für Anrufe“ eingestellt. Telefonnummern im Browser, in Mails und in "
                    + "den Systemkontakten öffnen sich in ReziziRiza."
                  : "Noch nicht eingestellt – Telefonnummern öffnen sich noch in einem anderen Programm."
            color: row.isDefault ? SystemColors.green : SystemColors.orange
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    Label {
        objectName: "stepsHeading"
        visible: !row.isDefault
        text: "So geht's (einmalig):"
        font.pixelSize: TextStyles.callout
        font.weight: Font.DemiBold
    }
    ColumnLayout {
        objectName: "steps"
        visible: !row.isDefault
        spacing: 4
        Layout.fillWidth: true

        Repeater {
            model: [
                "1. Unten auf „Standardanwendungen öffnen …“ klicken.",
                "2. Dort den Bereich für Standardanwendungen wählen.",
                "3. Bei Telefonnummern („tel“) „ReziziRiza“ auswählen.",
                "4. Fehlt diese Auswahl: im Terminal „xdg-mime default de.local.ReziziRiza.desktop x-scheme-handler/tel“ "
                    + "eingeben."
            ]

            Label {
                required property string modelData
                text: modelData
                font.pixelSize: TextStyles.callout
                color: palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
