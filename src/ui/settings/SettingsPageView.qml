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
}
