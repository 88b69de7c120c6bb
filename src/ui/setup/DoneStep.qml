import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Setup

// The end: what works already — the line, the microphone and, on the FRITZ!Box's path, the
// router data — read live while the page is shown, the way back when the line is not
// registered, and the invitation to a test call (the footer's "Probeanruf machen").
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property bool registered: Phone.line.registration === RegistrationState.Value.registered
    readonly property bool microphoneAllowed: permissions.rows.length > 0 && permissions.rows[0].ok

    spacing: 16

    PermissionsModel {
        id: permissions
        store: Store
        phone: Phone
    }
    Component.onCompleted: permissions.refreshMicrophone()

    Label {
        objectName: "doneTitle"
        text: "Geschafft! 🎉"
        textFormat: Text.PlainText
        font.pixelSize: TextStyles.title + 6
        font.bold: true
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        text: "ReziziRiza ist eingerichtet. Hier siehst du, was schon klappt:"
        textFormat: Text.PlainText
        font.pixelSize: TextStyles.title3
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ColumnLayout {
        objectName: "summary"
        spacing: 10
        Layout.fillWidth: true

        SummaryRow {
            objectName: "summaryLine"
            title: "Mit dem Router verbunden"
            ok: page.registered
        }
        SummaryRow {
            objectName: "summaryMicrophone"
            title: "Mikrofon erlaubt"
            ok: page.microphoneAllowed
        }
        SummaryRow {
            objectName: "summaryRouterData"
            visible: page.wizard.showsFritzDataStep
            title: "FRITZ!Box-Telefonbuch & Anrufliste"
            ok: FritzBox.enabled && !FritzBox.hasLastError
            optional: true
        }
    }
    InfoBox {
        objectName: "notConnected"
        visible: !page.registered
        icon: "exclamationmark.triangle"
        title: "Noch nicht verbunden"
        text: "Klicke auf „Zurück“ bis zum Schritt „Zugangsdaten“ und teste die Verbindung noch einmal. Oder starte den Assistenten später neu: Einstellungen → Einrichtungsassistent starten."
    }
    InfoBox {
        icon: "phone.arrow.up.right"
        title: "Probeanruf"
        text: "Klicke auf „Probeanruf machen“ und ruf dein Handy an. Oder ruf vom Handy deine Festnetznummer an – dann klingelt ReziziRiza."
    }
}
