import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The page "Mitteilungen & Systemleiste": the notifications, the count on the launcher icon,
// the call window of its own, the tray icon, and what a telephone link clicked elsewhere
// does. Each switch is written at once by its owner; the tray icon's by the application
// shell, in the standard preferences also in the presentation mode.
SettingsForm {
    id: page

    objectName: "notificationSettings"

    FormSection {
        header: "Mitteilungen"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Bei einem Anruf erscheint eine Mitteilung mit „Annehmen“ und „Ablehnen“ – auch wenn das Fenster "
                + "verdeckt oder geschlossen ist."
            details: summary + " Verpasste Anrufe und neue Nachrichten werden ebenfalls gemeldet. Erscheint nichts: in "
                + "den Einstellungen von " + SettingsPages.distribution + " unter Benachrichtigungen „ReziziRiza“ erlauben."
        }

        SwitchRow {
            objectName: "notifications"
            text: "Mitteilungen bei Anrufen und Nachrichten"
            checked: Phone.notificationsEnabled
            onToggled: (on) => Phone.notificationsEnabled = on
        }
        SwitchRow {
            objectName: "launcherBadge"
            text: "Zahl verpasster Anrufe und neuer Nachrichten am Starter-Symbol"
            checked: Store.settings.showDockBadge
            onToggled: (on) => Store.settings.showDockBadge = on
        }
        SwitchRow {
            objectName: "separateCallWindow"
            text: "Anruffenster als eigenes Fenster (frei verschiebbar, Größe änderbar)"
            checked: Store.settings.separateCallWindow
            onToggled: (on) => Store.settings.separateCallWindow = on
        }
        Button {
            objectName: "openNotificationSettings"
            text: "Mitteilungen in den Einstellungen …"
            onClicked: SettingsDesktop.openNotificationSettings()
        }
    }

    FormSection {
        header: "Systemleiste"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "In der Systemleiste: Verbindungsstatus, schnell wählen, Favoriten und letzte Anrufe – ohne dass das "
                + "Fenster offen sein muss."
            details: summary + " Die App telefoniert weiter, auch wenn du das Fenster schließt."
        }

        SwitchRow {
            objectName: "trayIcon"
            text: "Telefon-Symbol in der Systemleiste"
            checked: SettingsShell.showMenuBarIcon
            onToggled: (on) => SettingsShell.showMenuBarIcon = on
        }
    }

    FormSection {
        header: "Telefonnummern anklicken"
        Layout.fillWidth: true
        footerItem: InfoFooter {
            summary: "Klickst du im Browser, in einer Mail oder in den Systemkontakten auf eine Telefonnummer, kann "
                + "ReziziRiza sie wählen."
            details: summary + " Dafür einmal in den Standardanwendungen des Systems ReziziRiza für Telefonnummern "
                + "auswählen. Ist „sofort anrufen“ aus, landet die Nummer zuerst im Wählfeld."
        }

        TelLinkStatusRow {
            objectName: "telLinkRow"
        }
        SwitchRow {
            objectName: "dialLinksImmediately"
            text: "Beim Klick auf eine Nummer sofort anrufen"
            checked: Phone.dialLinksImmediately
            onToggled: (on) => Phone.dialLinksImmediately = on
        }
        Button {
            objectName: "openDefaultApplications"
            text: "Standardanwendungen öffnen …"
            onClicked: SettingsDesktop.openDefaultApplications()
        }
    }
}
