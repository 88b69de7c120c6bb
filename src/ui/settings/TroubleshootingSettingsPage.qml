import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Fehlersuche & Daten": the SIP log (in the SIP call mode), missed calls onto the
// callback list, emptying the call history and deleting the voice messages recorded here,
// each after a question and only while there is something to remove, and the data folder in
// the file manager. The sheet and the questions are the page's own and go with it.
SettingsForm {
    id: page

    objectName: "troubleshootingSettings"

    FormSection {
        objectName: "diagnosis"
        visible: Phone.mode === CallMode.Value.sip
        header: "Fehlersuche"
        footer: "Zeigt die Nachrichten zwischen Computer und FRITZ!Box (z. B. REGISTER, INVITE, 200 OK). Passwörter "
            + "und Anmeldedaten werden nie gespeichert oder angezeigt."
        Layout.fillWidth: true

        Button {
            id: sipLogButton
            objectName: "showSipLog"
            text: "SIP-Protokoll anzeigen"
            contentItem: SymbolLabel {
                symbol: "list.bullet.rectangle"
                text: sipLogButton.text
            }
            onClicked: sipLog.open()
        }
    }

    FormSection {
        header: "Anrufliste"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Offene Rückrufe siehst du in der Anrufliste unter „Rückrufe“."
            details: summary + " Sobald du die Nummer erreichst (oder sie dich), wird der Rückruf automatisch als erledigt "
                + "markiert. Exportieren: in der Anrufliste oben rechts."
        }

        SwitchRow {
            objectName: "autoCallback"
            text: "Verpasste Anrufe automatisch auf die Rückrufliste"
            checked: Store.history.autoCallbackForMissed
            onToggled: (on) => Store.history.autoCallbackForMissed = on
        }
    }

    FormSection {
        header: "Daten"
        Layout.fillWidth: true

        Button {
            objectName: "clearHistory"
            text: "Anrufliste leeren …"
            enabled: Store.history.calls.count > 0
            palette.buttonText: SystemColors.red
            onClicked: clearHistoryQuestion.open()
        }
        Button {
            objectName: "clearMessages"
            text: "Alle Nachrichten löschen …"
            enabled: Store.messages.messages.count > 0
            palette.buttonText: SystemColors.red
            onClicked: clearMessagesQuestion.open()
        }
        Button {
            objectName: "showDataFolder"
            text: "Datenordner im Dateimanager zeigen"
            onClicked: SettingsDesktop.showDataFolder()
        }
    }

    SIPLogView {
        id: sipLog
        objectName: "sipLog"
    }
    ConfirmationDialog {
        id: clearHistoryQuestion
        objectName: "clearHistoryQuestion"
        title: "Anrufliste wirklich leeren?"
        confirmText: "Anrufliste leeren"
        onConfirmed: Store.history.clear()
    }
    ConfirmationDialog {
        id: clearMessagesQuestion
        objectName: "clearMessagesQuestion"
        title: "Alle Nachrichten wirklich löschen?"
        confirmText: "Alle löschen"
        onConfirmed: Store.messages.deleteAllVoiceMessages()
    }
}
