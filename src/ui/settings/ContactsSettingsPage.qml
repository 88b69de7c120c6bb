import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Kontakte": whether the system contacts (the vCard folder) give names, with the
// access, the numbers found and a reload while they do; whether contacts saved here are also
// written there, with the last message of that. The store keeps every switch.
SettingsForm {
    id: page

    objectName: "contactsSettings"

    readonly property var book: Store.contacts

    FormSection {
        header: "Anzeigen"
        footer: "Systemkontakte erscheinen unter „Kontakte“, im Wählfeld und beim Anruf mit Namen."
        Layout.fillWidth: true

        SwitchRow {
            objectName: "useSystemContacts"
            text: "Kontakte aus den Systemkontakten verwenden"
            checked: page.book.showAppleContacts
            onToggled: (on) => page.book.showAppleContacts = on
        }
        ValueRow {
            objectName: "access"
            visible: page.book.showAppleContacts
            label: "Zugriff"
            value: page.book.appleContactsStatus
        }
        ValueRow {
            objectName: "found"
            visible: page.book.showAppleContacts
            label: "Gefundene Nummern"
            value: ContactsRows.found(page.book.appleContactsLoading, page.book.apple.count)
        }
        Button {
            objectName: "reload"
            visible: page.book.showAppleContacts
            text: "Neu laden"
            onClicked: page.book.reloadAppleContacts()
        }
    }

    FormSection {
        header: "Sichern"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Eingeschaltet wird jeder Kontakt, den du in der App speicherst oder bearbeitest, zusätzlich in den "
                + "Systemkontakten angelegt bzw."
            details: summary + " aktualisiert (Name, Nummer, E-Mail – keine Notizen). Gibt es die Nummer dort schon, wird "
                + "nichts doppelt angelegt. Löschen in der App löscht nie etwas in den Systemkontakten."
        }

        SwitchRow {
            objectName: "saveToSystemContacts"
            text: "Gespeicherte Kontakte auch in „Systemkontakte“ sichern"
            checked: page.book.saveToAppleContacts
            onToggled: (on) => page.book.saveToAppleContacts = on
        }
        ValueRow {
            objectName: "saveAccess"
            visible: ContactsRows.accessInSave(page.book.showAppleContacts, page.book.saveToAppleContacts)
            label: "Zugriff"
            value: page.book.appleContactsStatus
        }
        Label {
            objectName: "syncMessage"
            visible: ContactsRows.showsSyncMessage(page.book.saveToAppleContacts, page.book.appleSyncMessage)
            text: page.book.appleSyncMessage
            font.pixelSize: TextStyles.caption
            color: palette.placeholderText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
