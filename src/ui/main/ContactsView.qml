import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The contacts page: every contact the system knows (own contacts, the system contacts while
// shown, the router's phone book), searched with the sidebar's text and sorted by name
// (Store.contacts.filtered does both), one ContactRow each. A double click edits a contact (a
// row of another source is taken over into the own contacts first); a right click offers the
// row's actions. The footer counts the sources.
Page {
    id: page

    // The sidebar's search text.
    property string search

    // Opens the editor for a row: on the row itself when it is own, else on its own copy.
    function edit(contactId) {
        const own = actions.editableContact(contactId)
        if (own !== "")
            editor.openEditing(own)
    }

    // Opens the context menu of a row at a point of `item`.
    function openMenu(item, x, y, row) {
        menu.row = row
        menu.popup(item, x, y)
    }

    title: "Kontakte"
    background: null

    // The store's list is searched with the page's text for as long as the page shows.
    onSearchChanged: Store.contacts.filtered.search = search
    Component.onCompleted: Store.contacts.filtered.search = search

    ContactActions {
        id: actions
    }
    ContactsFooter {
        id: footerText
    }

    ContactList {
        id: list
        objectName: "contactList"
        anchors.fill: parent
        clip: true
        model: Store.contacts.filtered
        boundsBehavior: Flickable.StopAtBounds
        // Rows scrolled away serve the rows scrolling in; none are made ahead, since every
        // search keystroke would make them anew.
        reuseItems: true
        cacheBuffer: 0
        topMargin: 4
        bottomMargin: 4
        ScrollBar.vertical: ScrollBar {}
        onEditRequested: (contactId) => page.edit(contactId)
        onMenuRequested: (item, x, y, row) => page.openMenu(item, x, y, row)

        delegate: ContactRow {
            required property var model
            required property string displayName
            required property string initials
            required property string phone
            required property string phoneLabel
            required property string photo
            required property bool favorite
            required property bool isVip
            required property bool fromAppleContacts
            required property bool fromBox

            objectName: "contactRow"
            width: ListView.view.width
            contactId: model.id
            name: displayName
            avatarInitials: initials
            number: phone
            numberLabel: phoneLabel
            avatarPhoto: photo
            isFavorite: favorite
            vip: isVip
            fromSystemContacts: fromAppleContacts
            fromRouter: fromBox
            onEditRequested: (ListView.view as ContactList).editRequested(contactId)
            // The menu acts on what the row showed when it was opened.
            onMenuRequested: (x, y) => (ListView.view as ContactList).menuRequested(this, x, y, {
                id: contactId, phone: number, favorite: isFavorite, isVip: vip,
                fromAppleContacts: fromSystemContacts, fromBox: fromRouter
            })
        }
    }

    // Nothing in the list (none at all, or none the search keeps).
    EmptyStateView {
        objectName: "emptyState"
        anchors.centerIn: list
        visible: list.count === 0
        symbol: "person.2"
        title: "Keine Kontakte"
        description: "Speichere deinen ersten Kontakt – auch jederzeit mit Strg+N."
        actionText: "Neuer Kontakt"
        onActionTriggered: App.requestNewContact("")
    }

    footer: ToolBar {
        objectName: "footerBar"
        leftPadding: 16
        rightPadding: 16
        topPadding: 10
        bottomPadding: 10

        RowLayout {
            anchors.fill: parent
            spacing: 8

            Label {
                objectName: "footerText"
                text: footerText.text
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ToolButton {
                id: footerNewContact
                objectName: "footerNewContact"
                text: "Neuer Kontakt"
                focusPolicy: Qt.TabFocus
                onClicked: App.requestNewContact("")
                contentItem: RowLayout {
                    spacing: 6
                    SymbolIcon {
                        symbol: "person.badge.plus"
                        size: 16
                        color: footerNewContact.palette.buttonText
                    }
                    Label {
                        text: footerNewContact.text
                    }
                }
            }
        }
    }

    // The actions of the row it was opened on; entries a row does not offer take no room.
    FittedMenu {
        id: menu
        objectName: "contactMenu"

        // The row's model data: id, phone, favorite, isVip, fromAppleContacts, fromBox.
        property var row: ({})
        readonly property string contactId: row.id ?? ""
        readonly property string phone: row.phone ?? ""
        readonly property var entries: actions.menuEntries(row.fromAppleContacts ?? false, row.fromBox ?? false,
                                                                  row.favorite ?? false, row.isVip ?? false)

        MenuEntry {
            key: "call"
            offered: menu.entries.includes("call")
            text: "Anrufen"
            onTriggered: Dialler.dial(menu.phone)
        }
        MenuEntry {
            key: "copy"
            offered: menu.entries.includes("copy")
            text: "Nummer kopieren"
            enabled: NumberCopy.canCopy(menu.phone)
            onTriggered: NumberCopy.copy(menu.phone)
        }
        MenuEntry {
            key: "removeFavorite"
            offered: menu.entries.includes("removeFavorite")
            text: "Aus Favoriten entfernen"
            onTriggered: Store.contacts.toggleFavorite(menu.contactId)
        }
        MenuEntry {
            key: "addFavorite"
            offered: menu.entries.includes("addFavorite")
            text: "Zu Favoriten hinzufügen"
            onTriggered: Store.contacts.toggleFavorite(menu.contactId)
        }
        MenuEntry {
            key: "removeVip"
            offered: menu.entries.includes("removeVip")
            text: "VIP entfernen"
            onTriggered: Store.contacts.setVIP(menu.contactId, false)
        }
        MenuEntry {
            key: "markVip"
            offered: menu.entries.includes("markVip")
            text: "Als VIP markieren"
            onTriggered: Store.contacts.setVIP(menu.contactId, true)
        }
        MenuEntry {
            key: "takeOver"
            offered: menu.entries.includes("takeOver")
            text: "In App-Kontakte übernehmen"
            onTriggered: Store.contacts.importToApp(menu.contactId, false)
        }
        MenuEntry {
            key: "openInContactsApp"
            offered: menu.entries.includes("openInContactsApp")
            text: "In der Kontakte-App öffnen"
            onTriggered: actions.openInContactsApp(menu.contactId)
        }
        MenuEntry {
            key: "edit"
            offered: menu.entries.includes("edit")
            text: "Bearbeiten …"
            onTriggered: page.edit(menu.contactId)
        }
        MenuSeparator {
            objectName: "menu-separator"
            visible: menu.entries.includes("separator")
            height: visible ? implicitHeight : 0
        }
        MenuEntry {
            key: "delete"
            offered: menu.entries.includes("delete")
            text: "Löschen"
            // Destructive, in red; it acts at once, as every action of these pages.
            palette.text: SystemColors.red
            palette.windowText: SystemColors.red
            onTriggered: Store.contacts.deleteContact(menu.contactId)
        }
    }

    ContactEditor {
        id: editor
    }

    // An entry of the row menu, shown when the row offers its key.
    component MenuEntry: MenuItem {
        required property string key
        required property bool offered
        objectName: "menu-" + key
        visible: offered
        height: visible ? implicitHeight : 0
    }
}
