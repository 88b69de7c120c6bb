import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Telefon & FRITZ!Box": how calls are placed and, in SIP mode, the line's state with
// its buttons, reconnection, HD telephony and call waiting, the IP telephone's credentials
// and a guide to making one on the router; in demo mode a simulated incoming call. Every
// control writes the controller at once (its account object field by field); the password
// goes to the keychain when its field is committed. The page keeps only whether its guide is
// open, and starts afresh each time it is shown.
SettingsForm {
    id: page

    objectName: "phoneSettings"

    readonly property bool sipMode: Phone.mode === CallMode.Value.sip
    readonly property var account: Phone.account

    // Hands over what the fields still hold, so that connecting uses what is on the screen.
    function commitFields() {
        passwordField.commit()
        portField.finish()
    }

    LineControls {
        id: line
        usesFormPassword: true
        formPassword: passwordField.text
    }

    FormSection {
        header: "Anrufe tätigen über"
        Layout.fillWidth: true

        FormRow {
            label: "Modus"

            ColumnLayout {
                spacing: 2

                ModeChoice {
                    objectName: "modeSip"
                    text: "FRITZ!Box (direkt am Computer)"
                    mode: CallMode.Value.sip
                }
                ModeChoice {
                    objectName: "modeHandoff"
                    text: "Handy (über tel:-Programm)"
                    mode: CallMode.Value.iPhone
                }
                ModeChoice {
                    objectName: "modeDemo"
                    text: "Demo-Modus (nur Simulation)"
                    mode: CallMode.Value.demo
                }
            }
        }
        Label {
            objectName: "modeDescription"
            text: {
                switch (Phone.mode) {
                case CallMode.Value.iPhone:
                    return "Echte Anrufe über dein Handy: Die Nummer geht an das Programm für Telefon-Links dieses "
                        + "Computers (z. B. KDE Connect), das sie an dein Handy weitergibt. Voraussetzung: Ein solches "
                        + "Programm ist eingerichtet und mit dem Handy verbunden."
                case CallMode.Value.demo:
                    return "Es wird nicht wirklich telefoniert. Anrufe werden nur simuliert, damit du die App testen kannst."
                }
                return "Der Computer meldet sich wie ein IP-Telefon an der FRITZ!Box an. Du telefonierst mit Mikrofon "
                    + "und Lautsprecher bzw. Headset des Computers."
            }
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    FormSection {
        objectName: "statusSection"
        visible: page.sipMode
        header: "Status"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Automatisches Neuverbinden, HD-Telefonie und Anklopfen – Details hier."
            details: "Wacht der Computer auf oder wechselt das Netzwerk, meldet sich die App von selbst neu an der "
                + "FRITZ!Box an – nie während eines Gesprächs. Bei Netzwerkfehlern versucht sie es automatisch erneut. "
                + "HD-Telefonie: Der Computer bietet zusätzlich den HD-Codec G.722 an – kann die Gegenseite (bzw. die "
                + "FRITZ!Box für diese Verbindung) HD, klingt die Sprache deutlich klarer, im Anruffenster steht dann "
                + "„HD“. Sonst wird automatisch normal telefoniert. Gilt ab dem nächsten Gespräch. Anklopfen: Ruft "
                + "jemand an, während du telefonierst, hörst du einen leisen Ton und kannst annehmen (das erste "
                + "Gespräch wird gehalten, mit Wartemusik falls eingestellt) und mit „Wechseln“ hin und her schalten. "
                + "Nimmst du nicht an, bekommt der Anrufer die Besetzt-Ansage (falls eingestellt) oder „besetzt“."
        }

        RegistrationBadge {
            objectName: "registrationBadge"
            state: Phone.registration
            message: Phone.registrationMessage
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8

            Button {
                objectName: "connectButton"
                text: "Verbinden"
                highlighted: true
                enabled: line.canConnect
                onClicked: {
                    page.commitFields()
                    Phone.connect()
                }
            }
            Button {
                objectName: "disconnectButton"
                text: "Trennen"
                enabled: line.canDisconnect
                onClicked: Phone.disconnect()
            }
        }
        SwitchRow {
            objectName: "autoReconnect"
            text: "Nach Ruhezustand und WLAN-Wechsel automatisch neu verbinden"
            checked: Phone.autoReconnect
            onToggled: (on) => Phone.autoReconnect = on
        }
        SwitchRow {
            objectName: "hdEnabled"
            text: "HD-Telefonie (G.722) verwenden, wenn möglich"
            checked: Phone.hdEnabled
            onToggled: (on) => Phone.hdEnabled = on
        }
        SwitchRow {
            objectName: "callWaiting"
            text: "Anklopfen: zweiten Anrufer während eines Gesprächs anzeigen"
            checked: Phone.callWaitingEnabled
            onToggled: (on) => Phone.callWaitingEnabled = on
        }
        FormRow {
            objectName: "callWaitingRow"
            visible: Phone.callWaitingEnabled
            label: "Unbeantwortet nach"

            ComboBox {
                objectName: "callWaitingSeconds"
                readonly property var seconds: [10, 20, 30, 45]
                Layout.maximumWidth: 200
                model: ["10 Sekunden", "20 Sekunden", "30 Sekunden", "45 Sekunden"]
                currentIndex: seconds.indexOf(Phone.callWaitingSeconds)
                onActivated: (index) => Phone.callWaitingSeconds = seconds[index]
            }
        }
    }

    FormSection {
        objectName: "credentialsSection"
        visible: page.sipMode
        header: "Zugangsdaten FRITZ!Box"
        footer: "Das Passwort wird sicher im Schlüsselbund von " + SettingsPages.distribution
            + " gespeichert. Nach einer Änderung „Verbinden“ klicken."
        Layout.fillWidth: true

        FormRow {
            label: "Benutzername"
            CheckedField {
                objectName: "username"
                label: "Benutzername"
                stored: page.account ? page.account.username : ""
                placeholderText: "z. B. reziziriza"
                checkedAs: "username"
                onEdited: (value) => page.account.username = value
            }
        }
        FormRow {
            label: "Passwort"
            SecretField {
                id: passwordField
                objectName: "password"
                Accessible.name: "Passwort"
                stored: page.account ? page.account.password : ""
                placeholderText: "Kennwort des IP-Telefons"
                onCommitted: (value) => page.account.password = value
            }
        }
        FormRow {
            label: "Registrar"
            CheckedField {
                objectName: "registrar"
                label: "Registrar"
                stored: page.account ? page.account.registrar : ""
                placeholderText: SettingsPages.routerHost
                checkedAs: "registrar"
                onEdited: (value) => page.account.registrar = value
            }
        }
        FormRow {
            label: "Authentifizierungsname"
            CheckedField {
                objectName: "authName"
                label: "Authentifizierungsname"
                stored: page.account ? page.account.authName : ""
                placeholderText: "nur bei Speedport u. a. – bei FRITZ!Box leer lassen"
                checkedAs: "authName"
                onEdited: (value) => page.account.authName = value
            }
        }
        FormRow {
            label: "Port"
            CheckedField {
                id: portField
                objectName: "port"
                label: "Port"
                Layout.maximumWidth: 140
                stored: page.account ? FormInput.portText(page.account.port) : ""
                writeWhenDone: true
                checkedAs: "port"
                onEdited: (value) => page.account.port = FormInput.portValue(value)
                field.inputMethodHints: Qt.ImhDigitsOnly
            }
        }
        FormRow {
            label: "Anzeigename"
            CheckedField {
                objectName: "displayName"
                label: "Anzeigename"
                stored: page.account ? page.account.displayName : ""
                checkedAs: "displayName"
                onEdited: (value) => page.account.displayName = value
            }
        }
        SwitchRow {
            objectName: "autoConnect"
            text: "Beim Start automatisch verbinden"
            checked: page.account ? page.account.autoConnect : false
            onToggled: (on) => page.account.autoConnect = on
        }
    }

    DisclosureGroup {
        objectName: "guide"
        visible: page.sipMode
        title: "So richtest du den Computer in der FRITZ!Box ein"
        Layout.fillWidth: true

        Repeater {
            model: GuideText.phoneSteps
            delegate: Label {
                required property string modelData
                text: modelData
                textFormat: Text.StyledText
                font.pixelSize: TextStyles.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: index === 0 ? 4 : 0
                required property int index
            }
        }
    }

    FormSection {
        objectName: "testSection"
        visible: Phone.mode === CallMode.Value.demo
        header: "Test"
        Layout.fillWidth: true

        Button {
            objectName: "simulateButton"
            text: "Eingehenden Anruf simulieren"
            // The style's four points leave a long text touching the border.
            horizontalPadding: 12
            onClicked: Phone.simulateIncomingCall()
        }
    }

    // One call mode of the radio group; choosing it sets the controller's mode. Its ring is
    // drawn in the secondary text colour: the style's, a shade darker than the window, all
    // but vanishes on a dark one.
    component ModeChoice: RadioButton {
        id: choice
        property int mode
        checked: Phone.mode === mode
        onClicked: Phone.mode = mode
        indicator: Rectangle {
            objectName: "ring"
            x: choice.leftPadding
            y: choice.topPadding + (choice.availableHeight - height) / 2
            implicitWidth: 16
            implicitHeight: 16
            radius: width / 2
            color: choice.checked ? Theme.accentColor : choice.down ? choice.palette.mid : choice.palette.base
            border.width: choice.visualFocus ? 2 : 1
            border.color: choice.visualFocus ? choice.palette.highlight : choice.palette.placeholderText
            Rectangle {
                objectName: "dot"
                anchors.centerIn: parent
                width: 6
                height: 6
                radius: 3
                color: "white"
                visible: choice.checked
            }
        }
    }
}
