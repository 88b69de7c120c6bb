import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings
import ReziziRiza.Setup

// The line's credentials, edited in the controller's account as they are typed (the
// password when its field is left, as on the settings page, so the keyring is written once
// per change), the connection test and its live result with hints when it failed.
ColumnLayout {
    id: page

    required property SetupWizard wizard
    readonly property var account: Phone.account
    readonly property int kind: wizard.routerKind
    readonly property bool fritzBox: kind === RouterKind.Value.fritzbox
    readonly property bool speedport: kind === RouterKind.Value.speedport
    readonly property bool otherPBX: kind === RouterKind.Value.otherPBX
    readonly property int registration: Phone.line.registration
    // Complete as typed: the password counts from its field, before it is committed.
    readonly property bool complete: account !== null && account.username.trim() !== ""
                                     && account.registrar.trim() !== "" && passwordField.text !== ""

    function runConnectionTest() {
        passwordField.commit()
        page.wizard.noteTestStarted()
        Phone.mode = CallMode.Value.sip
        page.account.autoConnect = true
        Phone.connect()
    }

    spacing: 16

    StepTitle {
        title: "Zugangsdaten eintragen und testen"
        subtitle: page.fritzBox ? "Die Daten sind schon eingetragen. Klicke einfach auf „Verbindung testen“."
                                : "Trag hier die Angaben aus deinem Router ein. Dann klicke auf „Verbindung testen“."
    }

    ColumnLayout {
        spacing: 12
        Layout.fillWidth: true

        WizardField {
            name: "registrar"
            label: page.fritzBox ? "Adresse der FRITZ!Box" : page.speedport ? "Registrar" : "Server-Adresse (Registrar)"
            prompt: page.fritzBox ? page.wizard.fritzBoxHost
                    : page.speedport ? page.wizard.speedportHost
                    : page.otherPBX ? "z. B. 192.168.1.10" : ""
            stored: page.account ? page.account.registrar : ""
            checkedAs: "registrar"
            onEdited: (value) => page.account.registrar = value
        }
        WizardField {
            name: "username"
            label: page.speedport ? "Nutzerkennung" : "Benutzername"
            prompt: page.speedport ? "z. B. **71" : "z. B. reziziriza"
            stored: page.account ? page.account.username : ""
            checkedAs: "username"
            onEdited: (value) => page.account.username = value
        }
        WizardField {
            name: "authName"
            visible: !page.fritzBox
            label: "Authentifizierungsname (falls angezeigt)"
            prompt: "leer lassen, wenn es keinen gibt"
            stored: page.account ? page.account.authName : ""
            checkedAs: "authName"
            onEdited: (value) => page.account.authName = value
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true

            Label {
                text: page.speedport ? "Passwort" : "Kennwort"
                font.pixelSize: TextStyles.callout
                font.bold: true
                Layout.fillWidth: true
            }
            SecretField {
                id: passwordField
                objectName: "password"
                Accessible.name: page.speedport ? "Passwort" : "Kennwort"
                placeholderText: "Kennwort"
                stored: page.account ? page.account.password : ""
                revealed: page.wizard.showPassword
                revealText: "Kennwort zeigen"
                hideText: "Kennwort verstecken"
                onRevealedChanged: page.wizard.showPassword = revealed
                onCommitted: (value) => page.account.password = value
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            visible: page.otherPBX
            spacing: 4
            Layout.fillWidth: true

            Label {
                text: "Port"
                font.pixelSize: TextStyles.callout
                font.bold: true
            }
            CheckedField {
                objectName: "port"
                label: "Port"
                stored: page.account ? FormInput.portText(page.account.port) : ""
                placeholderText: "5060"
                checkedAs: "port"
                writeWhenDone: true
                field.inputMethodHints: Qt.ImhDigitsOnly
                Layout.maximumWidth: 120
                onEdited: (value) => page.account.port = FormInput.portValue(value)
            }
        }
    }

    RowLayout {
        spacing: 14
        Layout.fillWidth: true

        Button {
            id: testButton
            objectName: "testButton"
            text: "Verbindung testen"
            highlighted: true
            enabled: page.complete && page.registration !== RegistrationState.Value.registering
            Layout.minimumWidth: 180
            contentItem: SymbolLabel {
                symbol: "bolt.horizontal.circle"
                text: testButton.text
                color: testButton.enabled ? testButton.palette.buttonText : testButton.palette.placeholderText
            }
            onClicked: page.runConnectionTest()
        }
        Label {
            objectName: "incompleteHint"
            visible: !page.complete
            text: "Bitte alle Felder ausfüllen."
            font.pixelSize: TextStyles.callout
            color: page.palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    ConnectionResult {
        objectName: "connectionResult"
        visible: page.wizard.testStarted || page.registration === RegistrationState.Value.registered
        testStarted: page.wizard.testStarted
        registration: page.registration
        message: Phone.line.registrationMessage
        hints: page.registration === RegistrationState.Value.failed ? page.wizard.fixes(Phone.line.registrationMessage) : []
    }

    InfoBox {
        icon: "mic"
        title: "Ist ein Mikrofon angeschlossen?"
        text: "Der Computer fragt nicht um Erlaubnis: ReziziRiza nimmt das Mikrofon, das der Tondienst als Eingabe anbietet. Schließ ein Mikrofon oder Headset an und prüfe in den Toneinstellungen, dass es als Eingabe gewählt und nicht stumm ist. Sonst kann dich am Telefon niemand hören."
    }
}
