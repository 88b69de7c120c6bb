import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Setup

// Opening the router's settings in the browser and logging in: the FRITZ!Box's six steps, or
// the Speedport's four for every other kind; the button that opens the page for the
// FRITZ!Box and the Speedport only.
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property bool fritzBox: wizard.routerKind === RouterKind.Value.fritzbox
    readonly property bool speedport: wizard.routerKind === RouterKind.Value.speedport

    spacing: 16

    StepTitle {
        title: "Router-Einstellungen öffnen"
        subtitle: "Jetzt öffnen wir die Einstellungen deines Routers im Internet-Browser."
    }
    Guide {
        wizard: page.wizard
        prefix: "login"
        steps: page.fritzBox ? [
            "Klicke unten auf den blauen Knopf **FRITZ!Box öffnen**. Dein Browser geht auf.",
            "Du siehst eine Seite mit dem Wort **FRITZ!Box** und einem Feld **Kennwort**.",
            "Das Kennwort steht auf dem **Aufkleber unten an der FRITZ!Box** bei **„FRITZ!Box-Kennwort“**. Hast du selbst ein anderes Kennwort festgelegt, nimm dieses.",
            "Tippe das Kennwort ein und klicke auf **Anmelden**.",
            "Fragt die FRITZ!Box nach einem **Benutzernamen**: Wähle den Namen aus der Liste (meistens steht er schon da).",
            "Du siehst jetzt die Startseite der FRITZ!Box mit einem **Menü links**. Lass das Fenster offen und komm hierher zurück."
        ] : [
            "Klicke unten auf den blauen Knopf **Speedport öffnen**. Dein Browser geht auf.",
            "Klappt das nicht, tippe oben in den Browser: **192.168.2.1** und drücke die Eingabetaste.",
            "Gib das **Gerätepasswort** ein. Es steht auf dem **Aufkleber unten am Speedport** (Typenschild / „Router-Pass“). Hast du es geändert, nimm dein eigenes.",
            "Klicke auf **Anmelden**. Lass das Fenster offen und komm hierher zurück."
        ]
    }
    Button {
        id: openButton
        objectName: "openRouterButton"
        visible: page.fritzBox || page.speedport
        text: page.fritzBox ? "FRITZ!Box öffnen" : "Speedport öffnen"
        highlighted: true
        Layout.minimumWidth: 200
        contentItem: SymbolLabel {
            symbol: "safari"
            text: openButton.text
        }
        onClicked: page.wizard.openRouterPage()
    }
    InfoBox {
        icon: "exclamationmark.triangle"
        title: "Die Seite geht nicht auf?"
        text: "Prüfe, ob dein Computer mit dem WLAN deines Routers verbunden ist (das WLAN-Zeichen in der Leiste deines Bildschirms). Im Gäste-WLAN geht es nicht."
    }
}
