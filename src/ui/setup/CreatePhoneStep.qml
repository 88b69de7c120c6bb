import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Setup

// Creating the IP phone in the router: the FRITZ!Box's ten steps with the proposed
// credentials to copy and "Neues Kennwort", the Speedport's eight (it makes the credentials
// itself), or six steps that fit most other telephone systems.
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property bool fritzBox: wizard.routerKind === RouterKind.Value.fritzbox
    readonly property bool speedport: wizard.routerKind === RouterKind.Value.speedport
    readonly property bool other: !fritzBox && !speedport

    spacing: 16

    StepTitle {
        title: page.fritzBox ? "ReziziRiza in der FRITZ!Box anmelden"
               : page.speedport ? "ReziziRiza im Speedport anmelden"
               : "Neues IP-Telefon in deiner Anlage anlegen"
        subtitle: page.fritzBox ? "Wir sagen der FRITZ!Box jetzt: „Hier ist ein neues Telefon.“ Mach es genau so:"
                  : page.speedport ? "Beta: Dieser Weg ist noch nicht getestet. Die Schritte kommen aus der Telekom-Anleitung."
                  : "Beta: Jede Anlage sieht etwas anders aus. Diese Schritte passen fast immer."
    }
    Guide {
        wizard: page.wizard
        prefix: page.fritzBox ? "fb" : page.speedport ? "sp" : "pbx"
        steps: page.fritzBox ? [
            "Klicke im **Menü links** auf **Telefonie**.",
            "Darunter erscheinen neue Punkte. Klicke auf **Telefoniegeräte**.",
            "Klicke auf den Knopf **Neues Gerät einrichten** (unten oder rechts auf der Seite).",
            "Wähle **Telefon (mit und ohne Anrufbeantworter)**. Klicke auf **Weiter**.",
            "Wähle **LAN/WLAN (IP-Telefon)**. Bei **Name** schreibst du: **ReziziRiza**. Klicke auf **Weiter**.",
            "Jetzt will die FRITZ!Box einen **Benutzernamen** und ein **Kennwort**. Nimm einfach die aus dem grauen Kasten unten: Klicke auf **Kopieren**, dann in der FRITZ!Box in das Feld klicken und **Strg + V** drücken (Einfügen).",
            "Klicke auf **Weiter**. Wähle die **Telefonnummer**, mit der du anrufen möchtest. Klicke auf **Weiter**.",
            "Bei **Ankommende Anrufe** lass **alle Rufnummern** ausgewählt. Dann klingelt ReziziRiza bei allen deinen Nummern. Klicke auf **Weiter**.",
            "Klicke auf **Übernehmen** (oder **OK**).",
            "Will die FRITZ!Box eine **Bestätigung**? Dann drücke kurz die Taste an der FRITZ!Box, die auf dem Bildschirm steht – oder folge dem Hinweis auf der Seite."
        ] : page.speedport ? [
            "Klicke oben auf **Telefonie**.",
            "Klicke in der Liste links auf **IP-Telefonanlage**.",
            "Setze den Haken bei **IP-Telefonanlage einschalten**. Klicke auf **Speichern**, falls es den Knopf gibt.",
            "Klicke auf den Knopf **Weiteres IP-Telefon anlegen**.",
            "Der Speedport zeigt dir jetzt **Anmeldeinformationen**: **Registrar**, **Nutzerkennung** (z. B. \\*\\*71), **Authentifizierungsname** und ein **Passwort**. Lass diese Seite offen – du brauchst die Angaben im nächsten Schritt.",
            "Steht dort noch nichts? Mach trotzdem weiter: Im nächsten Schritt klickst du auf **Verbindung testen**. Danach lädst du die Speedport-Seite neu (Strg + R).",
            "Klicke auf **Speichern**.",
            "Damit ReziziRiza klingelt: Klicke bei deinem neuen IP-Telefon auf **ändern**, setze die Haken bei deinen **Rufnummern** und wähle die Nummer für **abgehende Anrufe**. Klicke auf **Speichern**."
        ] : [
            "Öffne die Einstellungen deiner Telefonanlage (meist im Browser).",
            "Suche einen Menüpunkt wie **Telefone**, **Nebenstellen**, **Endgeräte** oder **Benutzer**.",
            "Lege ein **neues SIP-Telefon** (auch „IP-Telefon“ oder „Softphone“) an. Name: **ReziziRiza**.",
            "Schreib dir auf: **Server-Adresse** (Registrar), **Benutzername**, **Kennwort** und – falls angezeigt – **Authentifizierungsname**.",
            "Wenn du die Verbindungsart wählen kannst: **UDP**, Port **5060**, **ohne Verschlüsselung** (kein TLS/SRTP).",
            "Weise dem neuen Telefon deine **Rufnummer** zu (ankommend und abgehend). Speichern."
        ]
    }
    CredentialBox {
        objectName: "credentialBox"
        visible: page.fritzBox
        title: "Deine Zugangsdaten für die FRITZ!Box"
        rows: [{ "label": "Benutzername", "value": page.wizard.suggestedUser },
               { "label": "Kennwort", "value": page.wizard.suggestedPassword }]
        note: "Diese Daten trägt ReziziRiza gleich automatisch bei dir ein. Du musst sie nur in der FRITZ!Box einfügen."
    }
    InfoBox {
        visible: page.fritzBox
        icon: "questionmark.circle"
        title: "Die FRITZ!Box sagt, das Kennwort ist nicht gut?"
        text: "Klicke hier auf „Neues Kennwort“ und kopiere es nochmal."

        Button {
            objectName: "newPasswordButton"
            text: "Neues Kennwort"
            onClicked: page.wizard.renewSuggestedPassword()
        }
    }
    InfoBox {
        visible: page.speedport
        icon: "exclamationmark.triangle"
        title: "Wichtig"
        text: "Der Speedport kann höchstens 3 IP-Telefone anmelden. Es klappt nur im normalen WLAN oder mit Kabel – nicht im Gäste-WLAN."
    }
    InfoBox {
        visible: page.other
        icon: "person.fill.questionmark"
        title: "Hilfe holen"
        text: "Hat jemand anderes deine Anlage eingerichtet (z. B. ein IT-Dienstleister)? Zeig ihm diese Seite – er weiß dann genau, was zu tun ist."
    }
}
