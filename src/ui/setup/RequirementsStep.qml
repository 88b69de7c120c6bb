import QtQuick
import QtQuick.Layouts
import ReziziRiza.Setup

// What the user needs. The computer's system and its microphone are checked here (the
// microphone asked anew whenever the step is shown); the rest are things to make sure of.
// Nothing here blocks the way on.
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property string microphone: SetupSystem.microphoneName()
    readonly property string system: SetupSystem.distribution + (SetupSystem.version !== "" ? " " + SetupSystem.version : "")

    spacing: 16

    StepTitle {
        title: "Was du brauchst"
        subtitle: "Bitte kurz prüfen. Grün = alles gut."
    }
    RequirementRow {
        objectName: "systemRow"
        icon: "desktopcomputer"
        title: "Computer mit " + SetupSystem.distribution
        detail: "Dein Computer: " + page.system + " ✓"
        state: "ok"
    }
    RequirementRow {
        objectName: "microphoneRow"
        icon: "mic.fill"
        title: "Mikrofon"
        detail: page.microphone !== "" ? "Gefunden: " + page.microphone + " ✓"
                                         : "Kein Mikrofon gefunden. Schließe ein Headset oder Kopfhörer mit Mikrofon an."
        state: page.microphone !== "" ? "ok" : "warning"
    }
    RequirementRow {
        icon: "wifi.router.fill"
        title: "Ein Router mit Telefon-Funktion"
        detail: "Am besten eine FRITZ!Box, über die du schon telefonierst. Im nächsten Schritt wählst du deinen Router aus."
    }
    RequirementRow {
        icon: "wifi"
        title: "Computer im gleichen Netz wie der Router"
        detail: "Mit dem WLAN oder einem Kabel des Routers verbunden. Nicht im Gäste-WLAN und nicht über VPN."
    }
    RequirementRow {
        icon: "key.fill"
        title: "Das Kennwort deines Routers"
        detail: "Steht meistens auf einem Aufkleber unten am Router – oder du hast es selbst festgelegt."
    }
    RequirementRow {
        icon: "headphones"
        title: "Tipp: Kopfhörer oder Headset"
        detail: "Damit klingt es am besten und es gibt kein Echo. Ein Bluetooth-Headset geht auch."
    }
}
