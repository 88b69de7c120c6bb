import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "FRITZ!Box-Daten": whether the router's phone books, call list and answering
// machine messages are read, the login of the router user that grants it with a connection
// test, what is fetched and how often, a fetch at once with what the last one brought and
// what failed, and a guide to making the router user. Every control writes FritzBox at once;
// the password when its field is committed. The page keeps only the test's outcome and
// whether the guide is open, and starts afresh each time it is shown.
SettingsForm {
    id: page

    objectName: "fritzDataSettings"

    // The password counts as given as soon as it is typed; the buttons commit it first.
    readonly property bool hasPassword: passwordField.text !== ""

    RouterConnectionTest {
        id: test
    }

    FormSection {
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Holt Telefonbuch, Anrufliste (auch Anrufe an anderen Telefonen) und die Nachrichten des "
                + "FRITZ!Box-Anrufbeantworters in die App."
            details: summary + " In der FRITZ!Box wird dabei nichts verändert – außer du markierst eine Nachricht als "
                + "gehört oder löschst sie."
        }

        SwitchRow {
            objectName: "enabled"
            text: "Daten aus der FRITZ!Box verwenden"
            checked: FritzBox.enabled
            onToggled: (on) => FritzBox.enabled = on
        }
    }

    FormSection {
        header: "Anmeldung an der FRITZ!Box"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Das ist ein FRITZ!Box-Benutzer (nicht das IP-Telefon von „Telefon & FRITZ!Box“)."
            details: summary + " Das Kennwort liegt sicher im Schlüsselbund von " + SettingsPages.distribution
                + ". Adresse leer = wie beim Telefon (sonst „" + SettingsPages.routerHost + "“)."
        }

        FormRow {
            label: "Adresse"
            CheckedField {
                objectName: "host"
                label: "Adresse"
                stored: FritzBox.host
                placeholderText: FritzBox.effectiveHost
                checkedAs: "routerAddress"
                onEdited: (value) => FritzBox.host = value
            }
        }
        FormRow {
            label: "Benutzername"
            CheckedField {
                objectName: "username"
                label: "Benutzername"
                stored: FritzBox.username
                placeholderText: "z. B. telefon-app"
                checkedAs: "routerUsername"
                onEdited: (value) => FritzBox.username = value
            }
        }
        FormRow {
            label: "Kennwort"
            SecretField {
                id: passwordField
                objectName: "password"
                Accessible.name: "Kennwort"
                stored: FritzBox.password
                placeholderText: "Kennwort eingeben"
                onCommitted: (value) => FritzBox.password = value
            }
        }
        RowLayout {
            spacing: 8

            Button {
                objectName: "testButton"
                text: "Verbindung testen"
                enabled: !test.testing && page.hasPassword
                onClicked: {
                    passwordField.commit()
                    test.start()
                }
            }
            BusyIndicator {
                objectName: "testSpinner"
                visible: test.testing
                running: visible
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
            }
        }
        Label {
            objectName: "testResult"
            visible: test.hasResult
            text: test.result
            color: test.succeeded ? SystemColors.green : SystemColors.orange
            font.pixelSize: TextStyles.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    FormSection {
        header: "Was übernommen wird"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Telefonbuch-Kontakte erscheinen unter „Kontakte“ (mit Netz-Symbol) und beim Anruf mit Namen."
            details: summary + " Die Anrufliste findest du in der Anrufliste unter „FRITZ!Box“, die Nachrichten unter "
                + "„Nachrichten“."
        }

        SwitchRow {
            objectName: "usePhonebook"
            text: "Telefonbuch"
            checked: FritzBox.usePhonebook
            onToggled: (on) => FritzBox.usePhonebook = on
        }
        SwitchRow {
            objectName: "useCallList"
            text: "Anrufliste"
            checked: FritzBox.useCallList
            onToggled: (on) => FritzBox.useCallList = on
        }
        SwitchRow {
            objectName: "useMessages"
            text: "Anrufbeantworter-Nachrichten"
            checked: FritzBox.useMessages
            onToggled: (on) => FritzBox.useMessages = on
        }
        FormRow {
            label: "Automatisch aktualisieren"

            ComboBox {
                objectName: "interval"
                readonly property var minutes: [1, 2, 5, 15]
                Layout.maximumWidth: 200
                model: ["jede Minute", "alle 2 Minuten", "alle 5 Minuten", "alle 15 Minuten"]
                currentIndex: minutes.indexOf(FritzBox.intervalMinutes)
                onActivated: (index) => FritzBox.intervalMinutes = minutes[index]
            }
        }
        RowLayout {
            spacing: 8

            Button {
                objectName: "refreshButton"
                text: "Jetzt aktualisieren"
                enabled: FritzBox.enabled && !FritzBox.isSyncing && page.hasPassword
                onClicked: {
                    passwordField.commit()
                    FritzBox.refresh()
                }
            }
            BusyIndicator {
                objectName: "syncSpinner"
                visible: FritzBox.isSyncing
                running: visible
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
            }
            Label {
                objectName: "lastSync"
                visible: FritzBox.hasLastSync
                text: "Zuletzt: " + FritzBox.lastSync.toLocaleTimeString(Qt.locale(), Locale.ShortFormat)
                color: palette.placeholderText
                font.pixelSize: TextStyles.caption
            }
        }
        ValueRow {
            objectName: "phonebookCount"
            visible: FritzBox.enabled
            label: "Telefonbuch"
            value: Store.contacts.box.count + " Nummern"
        }
        ValueRow {
            objectName: "callCount"
            visible: FritzBox.enabled
            label: "Anrufliste"
            value: FritzBox.calls.count + " Anrufe"
        }
        ValueRow {
            objectName: "messageCount"
            visible: FritzBox.enabled
            label: "Anrufbeantworter"
            value: FritzBox.messages.count + " Nachrichten, " + Store.boxNewMessageCount + " neu"
        }
        RowLayout {
            objectName: "lastError"
            visible: FritzBox.hasLastError
            spacing: 6
            Layout.fillWidth: true

            SymbolIcon {
                symbol: "exclamationmark.triangle.fill"
                size: TextStyles.caption + 2
                color: SystemColors.orange
                Layout.alignment: Qt.AlignTop
            }
            Label {
                objectName: "lastErrorText"
                text: FritzBox.lastError
                color: SystemColors.orange
                font.pixelSize: TextStyles.caption
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    DisclosureGroup {
        objectName: "guide"
        title: "So richtest du den Zugang in der FRITZ!Box ein"
        Layout.fillWidth: true

        Repeater {
            model: GuideText.fritzDataSteps
            delegate: Label {
                required property string modelData
                required property int index
                text: modelData
                textFormat: Text.StyledText
                font.pixelSize: TextStyles.callout
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: index === 0 ? 4 : 0
            }
        }
    }
}
