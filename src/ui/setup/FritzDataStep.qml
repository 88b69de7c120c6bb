import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings
import ReziziRiza.Setup

// Reading the FRITZ!Box's phone books, call list and messages: eight steps to a router user
// of its own, its login to copy (what the program already keeps, the password behind the eye,
// else the wizard's proposal), and the test, which keeps the login only once the router took
// it and then switches the router data on (the wizard's RouterDataTest). The result box turns
// red also when a fetch after a good test fails.
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property RouterDataTest test: wizard.boxTest
    readonly property bool ok: FritzBox.enabled && !FritzBox.hasLastError && test.succeeded

    spacing: 16

    StepTitle {
        title: "Telefonbuch & Anrufbeantworter holen (freiwillig)"
        subtitle: "So siehst du in ReziziRiza dein FRITZ!Box-Telefonbuch, alle Anrufe und deine Sprachnachrichten. Du kannst diesen Schritt auch überspringen."
    }
    Guide {
        wizard: page.wizard
        prefix: "fd"
        steps: [
            "Geh zurück in die FRITZ!Box im Browser.",
            "Klicke im **Menü links** auf **System**.",
            "Klicke darunter auf **FRITZ!Box-Benutzer**.",
            "Klicke auf den Knopf **Benutzer hinzufügen**.",
            "Bei **Benutzername** und **Kennwort**: Nimm die Daten aus dem grauen Kasten unten (**Kopieren** und mit **Strg + V** einfügen).",
            "Setze den Haken bei **Sprachnachrichten, Faxnachrichten, FRITZ!App Fon und Anrufliste**. Die anderen Haken brauchst du nicht.",
            "Klicke auf **Übernehmen**. Will die FRITZ!Box eine **Bestätigung**, drücke kurz die angezeigte Taste an der FRITZ!Box.",
            "Komm zurück und klicke unten auf **Verbindung testen**."
        ]
    }
    CredentialBox {
        objectName: "boxCredentials"
        title: "Zugangsdaten für den FRITZ!Box-Benutzer"
        rows: [{ "label": "Benutzername", "value": FritzBox.username !== "" ? FritzBox.username : page.wizard.suggestedBoxUser },
               FritzBox.password !== "" ? { "label": "Kennwort", "value": FritzBox.password, "secret": true }
                                        : { "label": "Kennwort", "value": page.wizard.suggestedBoxPassword }]
        note: "Das ist ein eigener Benutzer nur zum Lesen von Telefonbuch und Anrufliste."
    }
    RowLayout {
        spacing: 14
        Layout.fillWidth: true

        Button {
            id: testButton
            objectName: "boxTestButton"
            text: "Verbindung testen"
            highlighted: true
            enabled: !page.test.testing
            Layout.minimumWidth: 180
            contentItem: RowLayout {
                spacing: 6

                BusyIndicator {
                    objectName: "boxTestSpinner"
                    visible: page.test.testing
                    running: visible
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }
                SymbolLabel {
                    symbol: "bolt.horizontal.circle"
                    text: testButton.text
                    color: testButton.enabled ? testButton.palette.buttonText : testButton.palette.placeholderText
                    Layout.fillWidth: true
                }
            }
            onClicked: page.test.start(page.wizard.suggestedBoxUser, page.wizard.suggestedBoxPassword)
        }
        Item {
            Layout.fillWidth: true
        }
    }
    WizardBox {
        id: resultBox
        objectName: "boxTestResult"
        visible: page.test.hasResult
        tint: page.ok ? SystemColors.green : SystemColors.red
        strength: 0.08

        ColumnLayout {
            width: resultBox.availableWidth
            spacing: 8

            SymbolLabel {
                objectName: "boxTestHeadline"
                symbol: page.ok ? "checkmark.circle.fill" : "xmark.circle.fill"
                text: page.ok ? "Super, es klappt! 🎉" : "Das hat noch nicht geklappt"
                color: page.ok ? SystemColors.green : SystemColors.red
                pixelSize: TextStyles.title3
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "boxTestText"
                text: page.test.result
                textFormat: Text.PlainText
                font.pixelSize: TextStyles.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "boxTestHints"
                visible: !page.ok
                text: GuideText.style("• Hast du den Benutzer genau so angelegt und **Übernehmen** geklickt?") + "<br>"
                      + GuideText.style("• Ist der Haken bei **Sprachnachrichten, Faxnachrichten, FRITZ!App Fon und Anrufliste** gesetzt?") + "<br>"
                      + GuideText.style("• Ist in der FRITZ!Box unter **Heimnetz → Netzwerk → Netzwerkeinstellungen** der Punkt **Zugriff für Anwendungen zulassen** eingeschaltet?")
                textFormat: Text.StyledText
                font.pixelSize: TextStyles.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
