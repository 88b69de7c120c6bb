import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main
import ReziziRiza.Call
import ReziziRiza.Overview
import ReziziRiza.Messages
import ReziziRiza.Settings
import ReziziRiza.Setup

// The main window's content: a sidebar of the sections (with the search field and, in SIP
// mode, the line's state at the bottom) beside the page of the chosen section, under a
// toolbar with "Wählen" and "Neuer Kontakt". When it first shows it runs the main window's
// start-up (App.mainWindowShown), which also decides whether the setup wizard covers it.
// It hosts the wizard, the contact editor for new contacts and the alert "Hinweis".
//
// What a page gets from the shell: `search`, the sidebar's search text, as a property set when
// the page is made (pageFor); the dial number the shell keeps across pages is App.dialNumber;
// App.requestNewContact(number) opens the contact editor for a new contact (anew for every
// request); App.section = … shows another section. A page that pushes pages of its own (the
// settings) uses StackView.view; every section change starts the stack afresh.
Item {
    id: root

    objectName: "contentView"

    // The sidebar's search text; it stays when the section changes.
    property string search
    // The setup wizard covers the window; it fades only when asked for later.
    property bool showSetup: false
    property bool animateSetup: false
    readonly property string section: sections.rowOf(App.section) >= 0 ? App.section : "overview"
    // Below this the toolbar's buttons show their symbols only, so the title keeps its room.
    readonly property bool narrow: width < 460
    // The title of the page on top, in the toolbar.
    property string pageTitle
    // Toolbar commands act only while nothing covers the window.
    readonly property bool commandsEnabled: !showSetup && !newContactEditor.visible && !alert.visible

    function selectSection(name) {
        App.section = name
    }

    // Opens the contact editor for a new contact with the number, anew for every request.
    function requestNewContact(phone) {
        newContactEditor.openNew(phone)
    }

    function openSetup() {
        if (showSetup)
            return
        animateSetup = true
        showSetup = true
    }

    function finishSetup(testCall) {
        animateSetup = true
        showSetup = false
        if (testCall)
            selectSection("dial")
    }

    // The start-up runs once, when the window first shows; the wizard then appears at once.
    property bool started: false
    function startUp() {
        if (started || !Window.window || !Window.window.visible)
            return
        started = true
        animateSetup = false
        showSetup = App.mainWindowShown()
    }
    Component.onCompleted: {
        showPage()
        startUp()
    }
    // Closed, the window is only hidden; opened again it is a new window to the user: on the
    // overview with an empty search and number, and its start-up runs again. Requests that
    // arrive while it is hidden (a link's number, a section) are kept for its next showing.
    function startAfresh() {
        started = false
        search = ""
        App.section = ""
        App.dialNumber = ""
        showPage()
    }
    Connections {
        target: root.Window.window
        function onVisibleChanged() {
            if (root.Window.window.visible)
                root.startUp()
            else
                root.startAfresh()
        }
    }
    Connections {
        target: App
        function onOpenSetupRequested() { root.openSetup() }
        function onNewContactRequested(phone) { root.requestNewContact(phone) }
    }

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    NarrowWindowRule {
        id: narrowRule
        width: root.width
    }
    SidebarSections {
        id: sections
    }

    Shortcut {
        sequence: "Ctrl+L"
        enabled: root.commandsEnabled
        onActivated: root.selectSection("dial")
    }
    Shortcut {
        sequence: "Ctrl+N"
        enabled: root.commandsEnabled
        onActivated: root.requestNewContact("")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToolBar {
            id: toolbar
            objectName: "toolbar"
            visible: !root.showSetup
            Layout.fillWidth: true

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                spacing: 4

                ToolbarButton {
                    objectName: "sidebarButton"
                    symbol: "sidebar.left"
                    tip: "Seitenleiste ein- oder ausblenden"
                    iconOnly: true
                    onClicked: narrowRule.toggleByHand()
                }
                ToolbarButton {
                    objectName: "backButton"
                    symbol: "chevron.left"
                    tip: "Zurück"
                    iconOnly: true
                    visible: stack.depth > 1
                    onClicked: stack.pop()
                }
                Label {
                    objectName: "pageTitle"
                    text: root.pageTitle
                    font.pixelSize: TextStyles.title3
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.leftMargin: 6
                    Layout.fillWidth: true
                }
                ToolbarButton {
                    objectName: "dialButton"
                    symbol: "circle.grid.3x3.fill"
                    text: "Wählen"
                    tip: "Wählfeld öffnen (Strg+L)"
                    iconOnly: root.narrow
                    enabled: root.commandsEnabled
                    onClicked: root.selectSection("dial")
                }
                ToolbarButton {
                    objectName: "newContactButton"
                    symbol: "person.badge.plus"
                    text: "Neuer Kontakt"
                    tip: "Neuen Kontakt anlegen (Strg+N)"
                    iconOnly: root.narrow
                    enabled: root.commandsEnabled
                    onClicked: root.requestNewContact("")
                }
            }
        }

        SplitView {
            id: split
            objectName: "splitView"
            orientation: Qt.Horizontal
            Layout.fillWidth: true
            Layout.fillHeight: true

            Pane {
                id: sidebar
                objectName: "sidebar"
                visible: narrowRule.sidebarShown
                padding: 0
                SplitView.minimumWidth: 170
                SplitView.preferredWidth: 220
                background: Rectangle {
                    color: sidebar.palette.alternateBase
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    TextField {
                        id: searchField
                        objectName: "searchField"
                        placeholderText: "Suchen"
                        text: root.search
                        onTextEdited: root.search = text
                        leftPadding: 28
                        rightPadding: clearSearch.visible ? 26 : 8
                        Layout.fillWidth: true
                        Layout.margins: 10
                        Keys.onEscapePressed: root.search = ""

                        SymbolIcon {
                            symbol: "magnifyingglass"
                            size: 16
                            color: searchField.palette.placeholderText
                            x: 7
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        ToolButton {
                            id: clearSearch
                            objectName: "clearSearch"
                            visible: root.search !== ""
                            flat: true
                            padding: 2
                            width: 22
                            height: 22
                            x: searchField.width - width - 3
                            anchors.verticalCenter: parent.verticalCenter
                            focusPolicy: Qt.NoFocus
                            contentItem: SymbolIcon {
                                symbol: "xmark.circle.fill"
                                size: 15
                                color: searchField.palette.placeholderText
                            }
                            Accessible.name: "Suche leeren"
                            onClicked: root.search = ""
                        }
                    }

                    ListView {
                        id: sectionList
                        objectName: "sectionList"
                        model: sections
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        keyNavigationEnabled: true
                        highlightMoveDuration: 0
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // The current row is the section; a click or the arrow keys choose one.
                        Component.onCompleted: currentIndex = sections.rowOf(root.section)
                        onCurrentIndexChanged: {
                            const chosen = sections.sectionAt(currentIndex)
                            if (chosen !== "" && chosen !== root.section)
                                root.selectSection(chosen)
                        }

                        section.property: "group"
                        section.delegate: Label {
                            required property string section
                            text: section
                            width: ListView.view.width
                            font.pixelSize: TextStyles.caption
                            font.bold: true
                            color: palette.placeholderText
                            topPadding: 12
                            bottomPadding: 4
                            leftPadding: 16
                        }

                        delegate: ItemDelegate {
                            id: row
                            required property int index
                            required property string section
                            required property string title
                            required property string symbol
                            required property int badge

                            objectName: "section-" + section
                            width: ListView.view.width
                            highlighted: ListView.isCurrentItem
                            leftPadding: 16
                            rightPadding: 14
                            topPadding: 5
                            bottomPadding: 5
                            focusPolicy: Qt.NoFocus
                            onClicked: ListView.view.currentIndex = index
                            Accessible.name: badge > 0 ? title + ", " + badge : title

                            background: Rectangle {
                                x: 6
                                width: row.width - 12
                                height: row.height
                                radius: 6
                                color: row.highlighted ? row.palette.highlight
                                     : row.hovered ? Qt.rgba(0.5, 0.5, 0.52, 0.16) : "transparent"
                            }

                            contentItem: RowLayout {
                                spacing: 8

                                SymbolIcon {
                                    symbol: row.symbol
                                    size: 17
                                    color: row.highlighted ? row.palette.highlightedText : row.palette.highlight
                                }
                                Label {
                                    text: row.title
                                    color: row.highlighted ? row.palette.highlightedText : row.palette.windowText
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                                CountBadge {
                                    objectName: "badge"
                                    count: row.badge
                                    highlighted: row.highlighted
                                }
                            }
                        }
                    }

                    // The line's state; a click leads to the settings.
                    ItemDelegate {
                        id: registrationButton
                        objectName: "registrationButton"
                        visible: Phone.mode === CallMode.Value.sip
                        padding: 12
                        Layout.fillWidth: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "FRITZ!Box-Verbindung – klicken für Einstellungen"
                        onClicked: root.selectSection("settings")

                        contentItem: RegistrationBadge {
                            objectName: "registrationBadge"
                            state: Phone.registration
                            message: Phone.registrationMessage
                            font.pixelSize: TextStyles.caption
                            maximumLineCount: 2
                        }
                        background: Rectangle {
                            color: registrationButton.hovered ? Qt.rgba(0.5, 0.5, 0.52, 0.12) : "transparent"
                            Rectangle {
                                width: parent.width
                                height: 1
                                color: registrationButton.palette.mid
                                opacity: 0.6
                            }
                        }
                    }
                }
            }

            StackView {
                id: stack
                objectName: "detailStack"
                SplitView.fillWidth: true
                SplitView.minimumWidth: 200
                onCurrentItemChanged: {
                    const page = currentItem as Page
                    root.pageTitle = page && page.title !== "" ? page.title : sections.titleOf(root.section)
                }
            }
        }
    }

    // Each section's page starts afresh: a sub-page of the settings never survives a change.
    onSectionChanged: {
        showPage()
        if (sectionList.currentIndex !== sections.rowOf(section))
            sectionList.currentIndex = sections.rowOf(section)
    }
    function showPage() {
        stack.clear(StackView.Immediate)
        const search = { search: Qt.binding(() => root.search) }
        switch (section) {
        case "favorites": return stack.push(favoritesPage, {}, StackView.Immediate)
        case "contacts": return stack.push(contactsPage, search, StackView.Immediate)
        case "history": return stack.push(historyPage, search, StackView.Immediate)
        case "messages": return stack.push(messagesPage, search, StackView.Immediate)
        case "dial": return stack.push(dialPage, {}, StackView.Immediate)
        case "settings": return stack.push(settingsPage, {}, StackView.Immediate)
        default: return stack.push(overviewPage, {}, StackView.Immediate)
        }
    }
    Component.onDestruction: stack.clear(StackView.Immediate)

    // The pages, one per section. Those not built yet are empty under their title.
    Component {
        id: overviewPage
        OverviewView {
            onOpen: section => App.section = section
        }
    }
    Component {
        id: favoritesPage
        FavoritesView {
            objectName: "page-favorites"
        }
    }
    Component {
        id: contactsPage
        ContactsView {
            objectName: "page-contacts"
        }
    }
    Component {
        id: historyPage
        HistoryView {
            objectName: "page-history"
        }
    }
    Component {
        id: messagesPage
        MessagesView {
            objectName: "page-messages"
        }
    }
    Component {
        id: dialPage
        DialPadView {
            objectName: "page-dial"
        }
    }
    Component {
        id: settingsPage
        SettingsView {
            objectName: "page-settings"
            onSetupRequested: App.requestSetup()
        }
    }

    // The setup wizard over everything, the toolbar hidden; clicks and keys stay with it.
    Rectangle {
        id: setupLayer
        objectName: "setupOverlay"
        anchors.fill: parent
        color: palette.window
        opacity: root.showSetup ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: root.animateSetup
            NumberAnimation { duration: 250 }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
        // Made afresh each time it shows (a reopened wizard starts at its first step), and
        // kept while it fades out.
        Loader {
            objectName: "setupWizard"
            anchors.fill: parent
            active: setupLayer.visible
            focus: active
            sourceComponent: SetupWizardView {
                onFinished: (testCall) => root.finishSetup(testCall)
            }
        }
    }

    // The running call: the call window, or a sheet over this window.
    CallHost {
        objectName: "callHost"
    }

    // The contact editor for new contacts.
    ContactEditor {
        id: newContactEditor
    }

    // "Hinweis": the texts ErrorAlert chooses, one after the other.
    ErrorAlert {
        id: errors
        onMessageChanged: if (message !== "" && !alert.visible) alert.open()
        Component.onCompleted: if (message !== "") alert.open()
    }
    AlertDialog {
        id: alert
        objectName: "alert"
        message: errors.message
        onClosed: {
            errors.dismiss()
            if (errors.message !== "")
                nextMessage.start()
        }
    }
    // A message that waited behind the one just closed follows once the box has gone.
    Timer {
        id: nextMessage
        interval: 0
        onTriggered: if (errors.message !== "" && !alert.visible) alert.open()
    }

    // A toolbar button with its symbol and, unless `iconOnly`, its label; the tip names it
    // and its shortcut.
    component ToolbarButton: ToolButton {
        id: button

        property string symbol
        property string tip
        property bool iconOnly: false

        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: tip
        Accessible.name: text !== "" ? text : tip
        focusPolicy: Qt.TabFocus

        contentItem: RowLayout {
            spacing: 6

            SymbolIcon {
                symbol: button.symbol
                size: 18
                color: button.enabled ? button.palette.buttonText : button.palette.placeholderText
            }
            Label {
                text: button.text
                visible: !button.iconOnly && text !== ""
                color: button.enabled ? button.palette.buttonText : button.palette.placeholderText
            }
        }
    }
}
