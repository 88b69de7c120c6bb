import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The call history page ("Anrufliste"): a filter bar (Alle, Verpasst, Rückrufe, and
// FRITZ!Box while the router's call list is fetched) over the calls grouped by day, own rows
// (HistoryRows) or the router's (BoxHistoryRows), both worked out in C++ with the filter,
// the sidebar's search and the day sections. Rows call back, copy, save a number as a
// contact, finish or reopen a callback, block or unblock, delete, and open the note editor
// (double click). The page's commands: "Aktualisieren" (router list), "Exportieren" (CSV),
// "Liste leeren" (asks first; the router's list stays). Showing the page marks the missed
// calls as seen.
Page {
    id: page

    // The sidebar's search text, as typed.
    property string search
    // "all", "missed", "callbacks" or "box"; every new page starts with "all".
    property string filter: "all"
    readonly property bool routerShown: filter === "box"
    readonly property int shownCount: routerShown ? boxRows.count : ownRows.count

    title: "Anrufliste"
    background: null

    HistoryFilters {
        id: filters
        routerEnabled: FritzBox.enabled
        routerCallList: FritzBox.useCallList
        openCallbacks: Store.history.openCallbackCount
        current: page.filter
    }
    HistoryRows {
        id: ownRows
        filter: page.filter
        search: page.search
    }
    BoxHistoryRows {
        id: boxRows
        search: page.search
    }
    HistorySeenMarker {
        shown: page.visible && page.Window.window !== null && page.Window.window.visible
    }
    HistoryExport {
        id: exporter
        ownRows: ownRows
        routerRows: boxRows
        filter: page.filter
        onErrorChanged: if (hasError) exportAlert.open()
    }

    header: ToolBar {
        id: filterBar
        objectName: "filterBar"
        leftPadding: 16
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8

        // The commands beside the filter while all of them fit with their texts; in a
        // narrower window they fold into a menu behind one button, and the filter into a
        // drop-down list when even that leaves it too little room.
        readonly property real commandsWidth: (page.routerShown ? refreshButton.implicitWidth + 6 : 0)
                                              + exportButton.implicitWidth + 6 + clearButton.implicitWidth
        readonly property bool commandsFolded: filterPicker.segmentsWidth + 6 + commandsWidth > availableWidth

        RowLayout {
            anchors.fill: parent
            spacing: 6

            SegmentedControl {
                id: filterPicker
                objectName: "filterPicker"
                model: filters.titles
                currentIndex: filters.currentIndex
                maximumWidth: filterBar.availableWidth - 6
                              - (filterBar.commandsFolded ? moreButton.implicitWidth : filterBar.commandsWidth)
                onActivated: (index) => page.filter = filters.keyAt(index)
                Accessible.name: "Anzeigen"
            }
            Item { Layout.fillWidth: true }
            PageCommand {
                id: refreshButton
                objectName: "refreshButton"
                visible: page.routerShown && !filterBar.commandsFolded
                symbol: "arrow.clockwise"
                text: "Aktualisieren"
                tip: "Anrufliste der FRITZ!Box neu laden"
                enabled: !FritzBox.isSyncing
                onClicked: FritzBox.refresh()
            }
            PageCommand {
                id: exportButton
                objectName: "exportButton"
                visible: !filterBar.commandsFolded
                symbol: "square.and.arrow.up"
                text: "Exportieren"
                tip: "Angezeigte Anrufe als Tabelle (CSV) für Tabellenkalkulationen speichern"
                enabled: page.shownCount > 0
                onClicked: exporter.run()
            }
            PageCommand {
                id: clearButton
                objectName: "clearButton"
                visible: !filterBar.commandsFolded
                symbol: "trash"
                text: "Liste leeren"
                tip: "Anrufliste leeren"
                enabled: Store.history.calls.count > 0
                onClicked: clearConfirmation.open()
            }
            PageCommand {
                id: moreButton
                objectName: "moreButton"
                visible: filterBar.commandsFolded
                symbol: "ellipsis.circle"
                tip: "Weitere Befehle"
                Accessible.name: tip
                onClicked: commandMenu.popup(moreButton, 0, moreButton.height)
            }
        }

        FittedMenu {
            id: commandMenu
            objectName: "commandMenu"
            MenuItem {
                objectName: "menuRefresh"
                text: refreshButton.text
                visible: page.routerShown
                height: visible ? implicitHeight : 0
                enabled: refreshButton.enabled
                onTriggered: refreshButton.clicked()
            }
            MenuItem {
                objectName: "menuExport"
                text: exportButton.text
                enabled: exportButton.enabled
                onTriggered: exportButton.clicked()
            }
            MenuItem {
                objectName: "menuClear"
                text: clearButton.text
                enabled: clearButton.enabled
                onTriggered: clearButton.clicked()
            }
        }
    }

    HistoryList {
        id: ownList
        objectName: "historyList"
        anchors.fill: parent
        visible: !page.routerShown
        clip: true
        model: ownRows
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        bottomMargin: 4
        ScrollBar.vertical: ScrollBar {}
        section.property: "section"
        section.delegate: SectionTitle {}
        onEditRequested: (callId) => noteEditor.openFor(callId)
        onMenuRequested: (item, x, y, row) => {
            ownMenu.row = row
            ownMenu.popup(item, x, y)
        }

        delegate: HistoryRow {
            id: ownRow
            required property var model
            required property int index

            objectName: "historyRow"
            width: ListView.view.width
            symbol: model.symbol
            title: model.name
            detail: model.detail
            missed: model.isMissed
            callbackOpen: model.needsCallback
            note: model.note
            memo: model.memo
            timeText: model.timeText
            durationText: model.durationShown
            offersDone: model.needsCallback
            offersSave: !model.hasContact
            canCall: !model.isAnonymous
            onCallRequested: Phone.dial(model.number)
            onDoneRequested: Store.history.setCallbackDone(model.id, true)
            onSaveRequested: App.requestNewContact(model.number)
            onEditRequested: (ListView.view as HistoryList).editRequested(model.id)
            // The menu acts on the row as it was when the menu opened.
            onMenuRequested: (x, y) => (ListView.view as HistoryList).menuRequested(ownRow, x, y, {
                id: model.id, number: model.number, name: model.name, memo: model.memo,
                needsCallback: model.needsCallback, hasContact: model.hasContact,
                isAnonymous: model.isAnonymous, isBlocked: model.isBlocked
            })
        }
    }

    HistoryList {
        id: routerList
        objectName: "routerList"
        anchors.fill: parent
        visible: page.routerShown
        clip: true
        model: boxRows
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        bottomMargin: 4
        ScrollBar.vertical: ScrollBar {}
        section.property: "section"
        section.delegate: SectionTitle {}
        onMenuRequested: (item, x, y, row) => {
            routerMenu.row = row
            routerMenu.popup(item, x, y)
        }

        delegate: HistoryRow {
            id: routerRow
            required property var model

            objectName: "routerRow"
            width: ListView.view.width
            symbol: model.symbol
            title: model.title
            detail: model.detail
            missed: model.isMissed
            timeText: model.timeText
            durationText: model.durationShown
            canCall: !model.isAnonymous
            callTip: "Anrufen"
            onCallRequested: Phone.dial(model.number)
            onMenuRequested: (x, y) => (ListView.view as HistoryList).menuRequested(routerRow, x, y, {
                id: model.id, number: model.number, hasContact: model.hasContact, isAnonymous: model.isAnonymous
            })
        }
    }

    // Nothing shown under the filter and search.
    EmptyStateView {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: page.shownCount === 0
        symbol: {
            switch (page.filter) {
            case "box": return "network"
            case "callbacks": return "checkmark.circle"
            default: return "clock"
            }
        }
        title: {
            switch (page.filter) {
            case "box": return FritzBox.isSyncing ? "Wird geladen …" : "Keine Anrufe aus der FRITZ!Box"
            case "callbacks": return "Keine offenen Rückrufe"
            default: return "Keine Anrufe"
            }
        }
        description: {
            switch (page.filter) {
            case "box": return FritzBox.hasLastError ? FritzBox.lastError
                                                     : "Hier erscheinen alle Anrufe der FRITZ!Box – auch an anderen Telefonen."
            case "callbacks": return "Verpasste Anrufe und markierte Gespräche erscheinen hier, bis du zurückgerufen hast."
            default: return "Hier erscheinen deine Anrufe."
            }
        }
    }

    // The menu of an own row, in the order of its entries; entries a row does not offer take
    // no room.
    FittedMenu {
        id: ownMenu
        objectName: "historyMenu"

        property var row: ({})
        readonly property string number: row.number ?? ""
        readonly property bool anonymous: row.isAnonymous ?? true

        MenuEntry {
            key: "call"
            text: "Zurückrufen"
            enabled: !ownMenu.anonymous
            onTriggered: Phone.dial(ownMenu.number)
        }
        MenuEntry {
            key: "copy"
            text: "Nummer kopieren"
            enabled: !ownMenu.anonymous
            onTriggered: NumberCopy.copy(ownMenu.number)
        }
        MenuEntry {
            key: "editNote"
            text: "Notiz bearbeiten …"
            onTriggered: noteEditor.openFor(ownMenu.row.id)
        }
        MenuEntry {
            key: "callbackDone"
            text: "Rückruf erledigt"
            offered: ownMenu.row.needsCallback ?? false
            onTriggered: Store.history.setCallbackDone(ownMenu.row.id, true)
        }
        MenuEntry {
            key: "callbackAgain"
            text: "Auf Rückrufliste setzen"
            offered: !(ownMenu.row.needsCallback ?? false)
            onTriggered: Store.history.updateCall(ownMenu.row.id, ownMenu.row.memo, true)
        }
        MenuEntry {
            key: "saveContact"
            text: "Als Kontakt speichern …"
            offered: !(ownMenu.row.hasContact ?? true)
            onTriggered: App.requestNewContact(ownMenu.number)
        }
        MenuSeparator {}
        MenuEntry {
            key: "block"
            text: "Nummer sperren"
            offered: !ownMenu.anonymous && !(ownMenu.row.isBlocked ?? false)
            onTriggered: Store.blocking.addBlocked(ownMenu.number, ownMenu.row.name)
        }
        MenuEntry {
            key: "unblock"
            text: "Sperre aufheben"
            offered: !ownMenu.anonymous && (ownMenu.row.isBlocked ?? false)
            onTriggered: Store.blocking.unblock(ownMenu.number)
        }
        MenuEntry {
            key: "delete"
            text: "Eintrag löschen"
            // Destructive, in red; it acts at once.
            palette.text: SystemColors.red
            palette.windowText: SystemColors.red
            onTriggered: Store.history.deleteCall(ownMenu.row.id)
        }
    }

    // The menu of a router row.
    FittedMenu {
        id: routerMenu
        objectName: "routerMenu"

        property var row: ({})
        readonly property string number: row.number ?? ""
        readonly property bool anonymous: row.isAnonymous ?? true

        MenuEntry {
            key: "call"
            text: "Anrufen"
            enabled: !routerMenu.anonymous
            onTriggered: Phone.dial(routerMenu.number)
        }
        MenuEntry {
            key: "copy"
            text: "Nummer kopieren"
            enabled: !routerMenu.anonymous
            onTriggered: NumberCopy.copy(routerMenu.number)
        }
        MenuEntry {
            key: "saveContact"
            text: "Als Kontakt speichern …"
            offered: !routerMenu.anonymous && !(routerMenu.row.hasContact ?? true)
            onTriggered: App.requestNewContact(routerMenu.number)
        }
    }

    CallNoteEditor {
        id: noteEditor
    }

    ConfirmationDialog {
        id: clearConfirmation
        objectName: "clearConfirmation"
        title: "Anrufliste wirklich leeren?"
        message: "Die Anrufe der FRITZ!Box bleiben erhalten."
        confirmText: "Anrufliste leeren"
        onConfirmed: Store.history.clear()
    }

    AlertDialog {
        id: exportAlert
        objectName: "exportAlert"
        title: "Export fehlgeschlagen"
        message: exporter.error
        onClosed: exporter.dismissError()
    }

    // A day's heading.
    component SectionTitle: Label {
        required property string section
        objectName: "sectionTitle"
        // The value is the day, "|", and its title.
        text: section.substring(section.indexOf("|") + 1)
        width: ListView.view ? ListView.view.width : implicitWidth
        font.pixelSize: TextStyles.caption
        font.bold: true
        color: palette.placeholderText
        topPadding: 12
        bottomPadding: 4
        leftPadding: 16
    }

    // A menu entry with its key; entries not offered take no room.
    component MenuEntry: MenuItem {
        required property string key
        property bool offered: true
        objectName: "menu-" + key
        visible: offered
        height: visible ? implicitHeight : 0
    }

    // A command of the page with its symbol and label, named by its tip.
    component PageCommand: ToolButton {
        id: command
        property string symbol
        property string tip
        focusPolicy: Qt.TabFocus
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: tip
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 6
            SymbolIcon {
                symbol: command.symbol
                size: 16
                color: command.enabled ? command.palette.buttonText : command.palette.placeholderText
            }
            Label {
                visible: command.text !== ""
                text: command.text
                color: command.enabled ? command.palette.buttonText : command.palette.placeholderText
            }
        }
    }
}
