import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings
import ReziziRiza.Setup

// What the telephone needs of the computer: four lines on why, then the shared permissions
// section with each thing's state and the button that helps where it is not ready (a
// microphone the sound server offers, the keyring, the desktop's notifications).
ColumnLayout {
    id: page

    required property SetupWizard wizard

    spacing: 16

    StepTitle {
        title: "Erlaubnisse geben"
        subtitle: "ReziziRiza braucht ein paar Dinge von deinem Computer. Jede Zeile unten zeigt, ob alles bereit ist. Wo nicht, hilft der Knopf rechts."
    }
    ColumnLayout {
        spacing: 6
        Layout.fillWidth: true

        Repeater {
            model: [
                { "symbol": "mic.fill", "text": "**Mikrofon** – damit man dich am Telefon hört. Ganz wichtig!" },
                { "symbol": "person.crop.circle", "text": "**Kontakte** – damit Namen statt Nummern angezeigt werden (freiwillig)." },
                { "symbol": "network", "text": "**Lokales Netzwerk** – damit ReziziRiza den Router findet." },
                { "symbol": "bell.badge", "text": "**Mitteilungen** – damit du siehst, wenn jemand anruft." }
            ]
            delegate: RowLayout {
                id: line
                required property var modelData
                spacing: 8
                Layout.fillWidth: true

                SymbolIcon {
                    symbol: line.modelData.symbol
                    size: TextStyles.callout + 3
                    color: Theme.accentColor
                    Layout.preferredWidth: 20
                    Layout.alignment: Qt.AlignTop
                }
                Label {
                    objectName: "permissionLine"
                    text: GuideText.style(line.modelData.text)
                    textFormat: Text.StyledText
                    font.pixelSize: TextStyles.callout
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
    PermissionsSection {
        objectName: "permissions"
        Layout.fillWidth: true
    }
    InfoBox {
        icon: "gearshape.fill"
        title: "Ist ein Punkt noch nicht bereit?"
        text: "Kein Problem: Klicke beim Punkt auf „Einstellungen öffnen“ und richte es dort ein – zum Beispiel ein Mikrofon als Eingabegerät in den Toneinstellungen."
    }
}
