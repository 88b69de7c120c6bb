import QtQuick
import QtQuick.Controls
import ReziziRiza.Settings

// The view the settings stack shows for a page of the catalogue: the page's own view under
// the page's title, made afresh each time the page is shown. Pages not built yet show their
// title only.
Page {
    id: view

    required property int page

    objectName: "settingsPage-" + SettingsPages.id(page)
    title: SettingsPages.title(page)
    background: null

    Loader {
        objectName: "pageContent"
        anchors.fill: parent
        sourceComponent: {
            switch (view.page) {
            case SettingsPage.Value.phone: return phonePage
            case SettingsPage.Value.fritzData: return fritzDataPage
            case SettingsPage.Value.audio: return audioPage
            case SettingsPage.Value.ringtone: return ringtonePage
            case SettingsPage.Value.design: return designPage
            case SettingsPage.Value.announcements: return announcementPage
            case SettingsPage.Value.quickActions: return quickActionsPage
            case SettingsPage.Value.schedule: return schedulePage
            case SettingsPage.Value.filter: return filterPage
            case SettingsPage.Value.contacts: return contactsPage
            case SettingsPage.Value.notifications: return notificationPage
            case SettingsPage.Value.permissions: return permissionsPage
            case SettingsPage.Value.troubleshooting: return troubleshootingPage
            }
            return null
        }
    }

    Component {
        id: phonePage
        PhoneSettingsPage {}
    }
    Component {
        id: fritzDataPage
        FritzDataSettingsPage {}
    }
    Component {
        id: audioPage
        AudioSettingsPage {}
    }
    Component {
        id: ringtonePage
        RingtoneSettingsPage {}
    }
    Component {
        id: designPage
        DesignSettingsPage {}
    }
    Component {
        id: announcementPage
        AnnouncementSettingsPage {}
    }
    Component {
        id: schedulePage
        BusinessHoursSettingsPage {}
    }
    Component {
        id: filterPage
        FilterSettingsPage {}
    }
    Component {
        id: quickActionsPage
        QuickActionSettingsPage {}
    }
    Component {
        id: contactsPage
        ContactsSettingsPage {}
    }
    Component {
        id: notificationPage
        NotificationSettingsPage {}
    }
    Component {
        id: permissionsPage
        PermissionsSettingsPage {}
    }
    Component {
        id: troubleshootingPage
        TroubleshootingSettingsPage {}
    }
}
