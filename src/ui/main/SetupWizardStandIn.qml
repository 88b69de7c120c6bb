import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The setup wizard's place until the wizard is built: a greeting and its two ways out. Both
// note the setup as completed first; "Probeanruf machen" says so, and the shell then shows the
// dial pad.
Pane {
    id: wizard

    signal finished(bool testCall)

    padding: 28
    background: Rectangle {
        color: wizard.palette.base
        radius: 12
        border.color: wizard.palette.mid
    }

    ColumnLayout {
        spacing: 14
        width: wizard.availableWidth

        Label {
            text: "Willkommen bei ReziziRiza"
            font.pixelSize: TextStyles.title
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: "Die Zugangsdaten für die FRITZ!Box lassen sich jederzeit unter „Einstellungen“ → "
                  + "„Telefon & FRITZ!Box“ eintragen."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.topMargin: 8
            Layout.fillWidth: true

            Item { Layout.fillWidth: true }
            Button {
                objectName: "wizardTestCall"
                text: "Probeanruf machen"
                onClicked: {
                    App.markSetupCompleted()
                    wizard.finished(true)
                }
            }
            Button {
                objectName: "wizardDone"
                text: "Fertig"
                highlighted: true
                onClicked: {
                    App.markSetupCompleted()
                    wizard.finished(false)
                }
            }
        }
    }
}
