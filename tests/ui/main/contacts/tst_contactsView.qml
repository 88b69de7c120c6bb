import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Call
import ReziziRiza.Shared
import ReziziRiza.Testing

// The contacts page in the real ContentView: own contacts, system contacts from a vCard
// folder and router entries; the rows, the menu per source, double clicks, the footer, the
// search and the empty state.
RzTestCase {
    id: testCase
    name: "ContactsView"
    width: 1000
    height: 680
    when: windowShown

    Component {
        id: contentComponent
        ContentView {}
    }

    function init() {
        App.section = ""
        Phone.lastError = ""
        Harness.phone.reset()
        Harness.setPreference("setupCompleted", true)
        Store.contacts.showAppleContacts = false
        Harness.clearCards()
        Harness.setRouterContacts([])
        Harness.setOwnContacts([
            { firstName: "Anna", lastName: "Alt", phone: "030 111" },
            { firstName: "Bernd", lastName: "Müller", phone: "030 222", favorite: true, vip: true },
        ])
        Harness.useRealDialling(false)
        // A call shows as a sheet over the window: offscreen has no second window to raise.
        CallWindowController.separateWindow = false
        Harness.takeDialled()
        Harness.takeOpenedFiles()
    }

    // The window on the contacts page; with `systemContacts` the vCard folder's cards show.
    function make(systemContacts) {
        if (systemContacts) {
            Store.contacts.showAppleContacts = true
            tryVerify(() => !Store.contacts.appleContactsLoading, 5000)
        }
        const view = createTemporaryObject(contentComponent, testCase, { width: 1000, height: 680 })
        verify(view !== null)
        App.section = "contacts"
        waitForRendering(view)
        return view
    }

    function page(view) {
        return findChild(view, "detailStack").currentItem
    }

    // The rows as shown, from the top (every row fits the window in these tests).
    function rows(view) {
        const list = findChild(page(view), "contactList")
        list.forceLayout()
        const shown = []
        for (let i = 0; i < list.count; ++i)
            shown.push(list.itemAtIndex(i))
        return shown
    }
    function names(view) {
        return rows(view).map(row => row.name)
    }
    function rowNamed(view, name, fromRouter) {
        const row = rows(view).find(r => r.name === name && (fromRouter === undefined || r.fromRouter === fromRouter))
        verify(row !== undefined, "no row " + name)
        return row
    }

    // Opens a row's menu and gives it with the texts of the entries it shows, in order.
    function openMenu(view, row) {
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        const menu = findChild(page(view), "contactMenu")
        tryVerify(() => menu.opened)
        return menu
    }
    function entries(menu) {
        const texts = []
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item.visible && item.height > 0)
                texts.push(item.objectName === "menu-separator" ? "—" : item.text)
        }
        return texts
    }
    function entry(menu, key) {
        return findChild(menu.contentItem, "menu-" + key)
    }
    function closeMenu(menu) {
        menu.close()
        tryVerify(() => !menu.visible)
    }

    // The row's tooltip with the pointer over the middle of one of its parts.
    function tipOver(row, part) {
        const at = part.mapToItem(row, part.width / 2, part.height / 2)
        mouseMove(row, at.x, at.y)
        return row.ToolTip.text
    }

    function editorOf(view) {
        const editor = findChild(page(view), "contactEditor")
        return editor && editor.visible ? editor : null
    }

    function test_menuEntriesPerSourceAndFlags_data() {
        const own = ["Anrufen", "Nummer kopieren", "Zu Favoriten hinzufügen", "Als VIP markieren", "Bearbeiten …", "—", "Löschen"]
        return [
            { tag: "own", name: "Anna Alt", entries: own },
            { tag: "own favourite VIP", name: "Bernd Müller",
              entries: ["Anrufen", "Nummer kopieren", "Aus Favoriten entfernen", "VIP entfernen", "Bearbeiten …", "—", "Löschen"] },
            { tag: "system contact", name: "Erika Muster",
              entries: ["Anrufen", "Nummer kopieren", "Zu Favoriten hinzufügen", "Als VIP markieren",
                        "In App-Kontakte übernehmen", "In der Kontakte-App öffnen"] },
            { tag: "router entry", name: "Cem Cetin",
              entries: ["Anrufen", "Nummer kopieren", "Zu Favoriten hinzufügen", "Als VIP markieren", "In App-Kontakte übernehmen"] },
        ]
    }
    function test_menuEntriesPerSourceAndFlags(data) {
        Harness.writeCard("erika.vcf", "erika", "Erika", "Muster", ["040 333"])
        Harness.setRouterContacts([{ firstName: "Cem", lastName: "Cetin", phone: "089 444" }])
        const view = make(true)
        const menu = openMenu(view, rowNamed(view, data.name))
        compare(entries(menu), data.entries)
        verify(entry(menu, "copy").enabled)
        // The menu is no taller than the entries it shows.
        let height = 0
        for (let i = 0; i < menu.count; ++i)
            height += menu.itemAt(i).visible ? menu.itemAt(i).height : 0
        tryVerify(() => Math.abs(menu.contentItem.contentHeight - height) < 1, 1000,
                  menu.contentItem.contentHeight + " for " + height)
        closeMenu(menu)
    }

    function test_theRowsShowTheirMarksAndTheFooterCountsTheSources() {
        Harness.writeCard("erika.vcf", "erika", "Erika", "Muster", ["040 333", "+49 30 111"])
        Harness.setRouterContacts([{ firstName: "Cem", lastName: "Cetin", phone: "089 444" },
                                   { firstName: "Anna", lastName: "Alt", phone: "030111" }])
        const view = make(true)
        // Sorted by name; the system and router rows whose number Anna has stay hidden.
        compare(names(view), ["Anna Alt", "Bernd Müller", "Cem Cetin", "Erika Muster"])
        const bernd = rowNamed(view, "Bernd Müller")
        verify(findChild(bernd, "favoriteMark").visible)
        verify(findChild(bernd, "vipBadge").visible)
        compare(tipOver(bernd, findChild(bernd, "vipBadge")), "VIP – kommt immer durch")
        compare(tipOver(bernd, findChild(bernd, "callButton")), "Anrufen")
        compare(tipOver(bernd, findChild(bernd, "name")), "", "no tip over the name")
        const erika = rowNamed(view, "Erika Muster")
        verify(findChild(erika, "systemContactsMark").visible)
        compare(tipOver(erika, findChild(erika, "systemContactsMark")), "Aus den Systemkontakten")
        compare(findChild(erika, "numberLine").text, "\u2068Arbeit\u2069 · \u2068040 333\u2069")
        const cem = rowNamed(view, "Cem Cetin")
        verify(findChild(cem, "routerMark").visible)
        compare(tipOver(cem, findChild(cem, "routerMark")), "Aus dem FRITZ!Box-Telefonbuch")
        verify(!findChild(cem, "systemContactsMark").visible)
        compare(findChild(cem, "numberLine").text, "\u2068089 444\u2069")
        tryCompare(findChild(page(view), "footerText"), "text",
                "2 eigene · 2 Nummern aus Systemkontakte · 2 aus der FRITZ!Box · Doppelklick zum Bearbeiten")
        compare(page(view).title, "Kontakte")
    }

    function test_addingASystemRowToTheFavouritesMakesAnOwnFavourite() {
        Harness.writeCard("erika.vcf", "erika", "Erika", "Muster", ["040 333"])
        const view = make(true)
        const menu = openMenu(view, rowNamed(view, "Erika Muster"))
        entry(menu, "addFavorite").triggered()
        tryVerify(() => !menu.visible)
        // The system row has left; the own copy shows the star.
        tryCompare(rows(view).filter(r => r.name === "Erika Muster"), "length", 1)
        const erika = rowNamed(view, "Erika Muster")
        verify(!erika.fromSystemContacts)
        verify(findChild(erika, "favoriteMark").visible)
        const own = Harness.ownContacts().find(c => c.firstName === "Erika")
        verify(own.favorite)
        compare(own.linked, "erika")
        // The favourites page has its tile.
        App.section = "favorites"
        waitForRendering(view)
        const grid = findChild(page(view), "favoritesGrid")
        tryCompare(grid, "count", 2)
    }

    function test_aDoubleClickOnARouterRowEditsAnOwnCopyThatStaysWhenCancelled() {
        Harness.setRouterContacts([{ firstName: "Cem", lastName: "Cetin", phone: "089 444" }])
        const view = make()
        mouseDoubleClickSequence(rowNamed(view, "Cem Cetin"))
        tryVerify(() => editorOf(view) !== null && editorOf(view).opened)
        const editor = editorOf(view)
        compare(findChild(editor, "editorTitle").text, "Kontakt bearbeiten")
        compare(findChild(editor, "firstName").text, "Cem")
        compare(findChild(editor, "phone").text, "089 444")
        keyClick(Qt.Key_Escape)
        tryVerify(() => editorOf(view) === null)
        compare(Harness.ownContacts().length, 3)
        compare(Harness.ownContacts()[2].phone, "089 444")
        const cem = rowNamed(view, "Cem Cetin")
        verify(!cem.fromRouter, "the own copy replaced the router row")
    }

    function test_aDoubleClickOnAnOwnRowEditsIt() {
        const view = make()
        mouseDoubleClickSequence(rowNamed(view, "Anna Alt"), 200, 20)
        tryVerify(() => editorOf(view) !== null && editorOf(view).opened)
        const field = findChild(editorOf(view), "lastName")
        field.selectAll()
        field.forceActiveFocus()
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_Return)
        tryVerify(() => editorOf(view) === null)
        compare(names(view), ["Anna b", "Bernd Müller"])
        compare(Harness.ownContacts().length, 2)
    }

    // Rows scrolled in reuse rows scrolled out: each shows its own contact's name and marks.
    function test_scrolledRowsShowTheirOwnContacts() {
        const many = []
        for (let i = 0; i < 80; ++i)
            many.push({ firstName: "Kontakt", lastName: String(i).padStart(2, "0"), phone: "030 " + (1000 + i),
                        vip: i % 7 === 0, favorite: i % 5 === 0 })
        Harness.setOwnContacts(many)
        const view = make()
        const list = findChild(page(view), "contactList")
        compare(list.count, 80)
        list.positionViewAtEnd()
        list.forceLayout()
        waitForRendering(view)
        let checked = 0
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row === null || !row.visible)
                continue
            const n = Number(row.name.slice(-2))
            compare(row.name, "Kontakt " + String(i).padStart(2, "0"))
            compare(findChild(row, "vipBadge").visible, n % 7 === 0, row.name)
            compare(findChild(row, "favoriteMark").visible, n % 5 === 0, row.name)
            compare(findChild(row, "numberLine").text, "\u2068030 " + (1000 + n) + "\u2069")
            ++checked
        }
        verify(checked > 5, "rows at the end are shown")
        verify(list.itemAtIndex(79) !== null)
    }

    function test_deletingActsAtOnce() {
        const view = make()
        const menu = openMenu(view, rowNamed(view, "Anna Alt"))
        entry(menu, "delete").triggered()
        tryCompare(Harness.ownContacts(), "length", 1)
        compare(names(view), ["Bernd Müller"])
        verify(findChild(testCase, "confirmationDialog") === null)
    }

    function test_callsCopiesVipAndTheCardFile() {
        Harness.writeCard("erika.vcf", "erika", "Erika", "Muster", ["040 333"])
        const view = make(true)
        // The call button and "Anrufen" dial the number as stored.
        mouseClick(findChild(rowNamed(view, "Anna Alt"), "callButton"))
        let menu = openMenu(view, rowNamed(view, "Bernd Müller"))
        entry(menu, "call").triggered()
        compare(Harness.takeDialled(), ["030 111", "030 222"])
        menu = openMenu(view, rowNamed(view, "Bernd Müller"))
        entry(menu, "copy").triggered()
        compare(Harness.clipboardText(), "030 222")
        menu = openMenu(view, rowNamed(view, "Bernd Müller"))
        entry(menu, "removeVip").triggered()
        tryVerify(() => !findChild(rowNamed(view, "Bernd Müller"), "vipBadge").visible)
        menu = openMenu(view, rowNamed(view, "Erika Muster"))
        entry(menu, "openInContactsApp").triggered()
        compare(Harness.takeOpenedFiles(), [Harness.cardFolder() + "/erika.vcf"])
        // Taking a system row over adds an own contact, no favourite.
        menu = openMenu(view, rowNamed(view, "Erika Muster"))
        entry(menu, "takeOver").triggered()
        tryCompare(Harness.ownContacts(), "length", 3)
        verify(!Harness.ownContacts()[2].favorite)
    }

    function test_copyIsDisabledForNoRealNumber() {
        Harness.setOwnContacts([{ firstName: "Anonym", lastName: "", phone: "unbekannt" },
                                { firstName: "Leer", lastName: "", phone: "" }])
        const view = make()
        for (const name of ["Anonym", "Leer"]) {
            const menu = openMenu(view, rowNamed(view, name))
            verify(!entry(menu, "copy").enabled, name)
            closeMenu(menu)
        }
        compare(findChild(rowNamed(view, "Leer"), "numberLine").text, "Keine Nummer")
    }

    function test_theSearchFiltersAndAnEmptyResultOffersANewContact() {
        const view = make()
        const footer = findChild(page(view), "footerText").text
        view.search = "MÜLL"
        compare(names(view), ["Bernd Müller"])
        view.search = "030 2"
        compare(names(view), ["Bernd Müller"])
        view.search = "Xaver"
        compare(names(view), [])
        const empty = findChild(page(view), "emptyState")
        verify(empty.visible)
        compare(empty.title, "Keine Kontakte")
        compare(empty.description, "Speichere deinen ersten Kontakt – auch jederzeit mit Strg+N.")
        compare(findChild(page(view), "footerText").text, footer, "the counts ignore the search")
        mouseClick(findChild(empty, "emptyStateAction"))
        const editor = findChild(view, "contactEditor")
        tryVerify(() => editor.opened)
        compare(findChild(editor, "editorTitle").text, "Neuer Kontakt")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !editor.visible)
        view.search = ""
        compare(names(view), ["Anna Alt", "Bernd Müller"])
    }

    function test_noContactsAtAll() {
        Harness.setOwnContacts([])
        const view = make()
        verify(findChild(page(view), "emptyState").visible)
        compare(findChild(page(view), "footerText").text, "0 eigene · Doppelklick zum Bearbeiten")
        mouseClick(findChild(page(view), "footerNewContact"))
        const editor = findChild(view, "contactEditor")
        tryVerify(() => editor.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !editor.visible)
    }

    function test_badInputStaysReadable() {
        Harness.setOwnContacts([
            { firstName: "", lastName: "", phone: "" },
            { firstName: "Richtung", lastName: "", phone: "\u202E030\u0007 98\u200F76" },
        ])
        const view = make()
        compare(names(view), ["", "Richtung"])
        compare(findChild(rows(view)[0], "name").text, "Ohne Namen")
        view.search = "x".repeat(10000)
        compare(names(view), [])
        view.search = "\u200F"
        compare(names(view), ["Richtung"])
        view.search = "030 98"
        compare(names(view), ["Richtung"])
    }

    // A click on a row's call button places the call with the real controller: the router
    // gets the INVITE for the number as stored, digits only on the wire.
    function test_aClickCallsTheContactThroughTheRouter() {
        Harness.setOwnContacts([{ firstName: "Anna", lastName: "Alt", phone: "030 111-22" }])
        Harness.useRealDialling(true)
        const view = make()
        // After the window's start-up, which connects by itself.
        verify(Harness.registerAtTestRouter("geheim"))
        mouseClick(findChild(rowNamed(view, "Anna Alt"), "callButton"))
        compare(Phone.state, PhoneCallState.Kind.calling)
        compare(Phone.stateNumber, "030 111-22")
        compare(Phone.lastError, "")
        const invite = Harness.takeRouterRequest()
        verify(invite.startsWith("INVITE sip:03011122@"), invite)
        tryVerify(() => findChild(view, "callSheet").opened, 2000, "the call shows")
        Phone.hangUp()
        Harness.useRealDialling(false)
    }

    // With the real controller, letters are refused with its message and nothing is placed.
    function test_lettersDialledFromARowAreRefused() {
        Harness.setOwnContacts([{ firstName: "Vanity", lastName: "", phone: "ABC" }])
        Harness.useRealDialling(true)
        Harness.phone.setRegistration("registered")
        const view = make()
        mouseClick(findChild(rowNamed(view, "Vanity"), "callButton"))
        verify(Phone.lastError !== "")
        compare(Phone.state, PhoneCallState.Kind.idle)
        tryVerify(() => findChild(view, "alert").opened)
        keyClick(Qt.Key_Escape)
        Harness.useRealDialling(false)
    }
}
