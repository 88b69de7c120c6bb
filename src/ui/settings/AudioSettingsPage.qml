import QtQuick
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Mikrofon & Lautsprecher": the shared audio panel with its microphone and speaker
// tests. Every setting is the controller's, stored and applied by it at once.
SettingsForm {
    id: page

    objectName: "audioSettings"

    FormSection {
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Empfehlung: beides auf „Systemeinstellung“ lassen."
            details: summary + " Dann folgt die App automatisch " + SettingsPages.distribution + " – verbindest du ein "
                + "Headset (auch über Bluetooth), wird sofort darauf umgeschaltet, auch mitten im Gespräch. Trennst du "
                + "es, geht der Ton zurück an den Computer. Rauschunterdrückung senkt Hintergrundgeräusche in "
                + "Sprechpausen ab. Echo-Dämpfung nur beim Telefonieren über die Lautsprecher des Computers einschalten."
        }

        AudioControlsView {
            objectName: "audioControls"
            showTest: true
            // A narrow window takes the call popup's layout, labels narrower and wrapping (by
            // the window's width: the panel's own follows from its layout).
            compact: Window.width > 0 && Window.width < 600
            narrow: Window.width > 0 && Window.width < 440
            Layout.fillWidth: true
        }
    }
}
