import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Testing

// The real history page on the test instances: its segments, rows, buttons and menus, the
// call-back by click, the note editor, the clear confirmation, the seen marker and the
// export into real folders.
RzTestCase {
    id: testCase
    name: "HistoryView"
    when: windowShown
    width: 1000
    height: 700

    Component {
        id: pageComponent
        HistoryView {}
    }

    SignalSpy {
        id: newContact
        target: App
        signalName: "newContactRequested"
    }

    function init() {
        Harness.setNow(new Date(2025, 2, 5, 12, 0))
        Harness.phone.reset()
        Harness.setApplicationActive(true)
        Harness.answerSaveDialog("")
        Harness.clearBlockedNumbers()
        Harness.setCalls([])
        Harness.setRouterCalls([])
        Harness.setRouterSyncing(false)
        Harness.setRouterError("")
        Harness.clearContacts()
        FritzBox.enabled = false
        FritzBox.useCallList = true
        Phone.lastError = ""
        newContact.clear()
    }

    function cleanup() {
        Harness.unlockFolder()
        Harness.phone.reset()
        Harness.setApplicationActive(null)
    }

    function make(search) {
        const page = createTemporaryObject(pageComponent, testCase, { width: 1000, height: 700, search: search || "" })
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function rows(page, name) {
        const list = findChild(page, name || "historyList")
        list.forceLayout()
        const found = []
        for (let i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            const item = list.itemAtIndex(i)
            if (item)
                found.push(item)
        }
        return found
    }

    function segmentTitles(page) {
        const picker = findChild(page, "filterPicker")
        return picker.model
    }

    // Clicks the segment with this title (the segments are made anew when the titles change).
    function choose(page, title) {
        const picker = findChild(page, "filterPicker")
        let segment = null
        tryVerify(() => {
            segment = null
            for (let i = 0; i < picker.model.length; ++i) {
                const child = findChild(picker, "segment" + i)
                if (child && child.visible && child.text === title)
                    segment = child
            }
            return segment !== null
        }, 1000, title)
        // The row places segments made anew only when it is next polished.
        waitForItemPolished(segment.parent)
        mouseClick(segment)
    }

    function openMenu(page, row, menuName) {
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        const menu = findChild(page, menuName || "historyMenu")
        tryVerify(() => menu.opened)
        waitForItemPolished(menu.contentItem)
        return menu
    }

    // The entries a menu offers, each "title" or "title (aus)" when disabled.
    function menuEntries(menu) {
        const entries = []
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item instanceof MenuItem && item.visible)
                entries.push(item.text + (item.enabled ? "" : " (aus)"))
        }
        return entries
    }

    function button(row, name) {
        const b = findChild(row, name)
        return b.visible ? (b.enabled ? "an" : "aus") : "-"
    }

    function test_segmentsOfferTheRouterOnlyWithItsCallListAndCountCallbacks() {
        Harness.setCalls([
            { number: "030 1", direction: "missed", callbackNeeded: true },
            { number: "+49 30 1", direction: "missed", callbackNeeded: true },
            { number: "040 2", direction: "missed", callbackNeeded: true },
        ])
        const page = make()
        compare(segmentTitles(page), ["Alle", "Verpasst", "Rückrufe (2)"])
        FritzBox.enabled = true
        compare(segmentTitles(page), ["Alle", "Verpasst", "Rückrufe (2)", "FRITZ!Box"])
        choose(page, "FRITZ!Box")
        compare(page.filter, "box")
        verify(findChild(page, "refreshButton").visible)
        // Switched off while chosen: the router list and its button stay until another segment.
        FritzBox.useCallList = false
        compare(segmentTitles(page), ["Alle", "Verpasst", "Rückrufe (2)"])
        compare(page.filter, "box")
        verify(findChild(page, "refreshButton").visible)
        choose(page, "Verpasst")
        compare(page.filter, "missed")
        verify(!findChild(page, "refreshButton").visible)
    }

    function test_rowsShowTheirButtonsAndMenusByState_data() {
        return [
            { tag: "anonymous", call: { number: "Unbekannt", direction: "missed" },
              buttons: ["-", "an", "aus"],
              menu: ["Zurückrufen (aus)", "Nummer kopieren (aus)", "Notiz bearbeiten …", "Auf Rückrufliste setzen",
                     "Als Kontakt speichern …", "Eintrag löschen"] },
            { tag: "a contact's number", call: { number: "+49 30 111", direction: "incoming" }, contact: true,
              buttons: ["-", "-", "an"],
              menu: ["Zurückrufen", "Nummer kopieren", "Notiz bearbeiten …", "Auf Rückrufliste setzen",
                     "Nummer sperren", "Eintrag löschen"] },
            { tag: "open callback", call: { number: "0171 2", direction: "missed", callbackNeeded: true },
              buttons: ["an", "an", "an"],
              menu: ["Zurückrufen", "Nummer kopieren", "Notiz bearbeiten …", "Rückruf erledigt",
                     "Als Kontakt speichern …", "Nummer sperren", "Eintrag löschen"] },
            { tag: "blocked", call: { number: "0900 5", direction: "missed" }, blocked: true,
              buttons: ["-", "an", "an"],
              menu: ["Zurückrufen", "Nummer kopieren", "Notiz bearbeiten …", "Auf Rückrufliste setzen",
                     "Als Kontakt speichern …", "Sperre aufheben", "Eintrag löschen"] },
        ]
    }

    function test_rowsShowTheirButtonsAndMenusByState(data) {
        if (data.contact)
            Harness.addContact("Ida", "Berg", "030 111")
        if (data.blocked)
            Store.blocking.addBlocked(data.call.number, "")
        Harness.setCalls([data.call])
        const page = make()
        const row = rows(page)[0]
        compare([button(row, "doneButton"), button(row, "saveButton"), button(row, "callButton")], data.buttons)
        const menu = openMenu(page, row)
        compare(menuEntries(menu), data.menu)
        menu.close()
        tryVerify(() => !menu.visible)
    }

    function test_aClickOnTheCallButtonCallsTheRowBack() {
        Harness.phone.setMode("demo")
        Harness.setCalls([{ number: "0171 2345678", direction: "missed" }])
        const page = make()
        mouseClick(findChild(rows(page)[0], "callButton"))
        compare(Phone.stateNumber, "0171 2345678")
        verify(Phone.state !== PhoneCallState.Kind.idle)
    }

    function test_saveAsContactHandsTheNumberToTheEditor() {
        Harness.setCalls([{ number: "0171 2345678", direction: "missed" }])
        const page = make()
        mouseClick(findChild(rows(page)[0], "saveButton"))
        compare(newContact.count, 1)
        compare(newContact.signalArguments[0][0], "0171 2345678")
    }

    function test_callbackDoneMarksEveryOpenCallbackOfTheNumber() {
        const ids = Harness.setCalls([
            { number: "+49 30 1234567", direction: "missed", callbackNeeded: true, minutesAgo: 1 },
            { number: "030 1234567", direction: "missed", callbackNeeded: true, minutesAgo: 2 },
            { number: "0049301234567", direction: "missed", callbackNeeded: true, minutesAgo: 3 },
        ])
        const page = make()
        compare(segmentTitles(page)[2], "Rückrufe (1)")
        choose(page, "Rückrufe (1)")
        compare(rows(page).length, 1)
        mouseClick(findChild(rows(page)[0], "doneButton"))
        for (const id of ids)
            compare(Harness.storedCall(id).callbackDone, true, id)
        compare(segmentTitles(page)[2], "Rückrufe")
        compare(findChild(page, "emptyState").title, "Keine offenen Rückrufe")
    }

    function test_menuEntriesActAtOnce() {
        const ids = Harness.setCalls([{ number: "0171 2", name: "Bernd", direction: "missed", memo: "Notiz" }])
        const page = make()
        let menu = openMenu(page, rows(page)[0])
        mouseClick(findChild(menu, "menu-callbackAgain"))
        compare(Harness.storedCall(ids[0]).callbackNeeded, true)
        compare(Harness.storedCall(ids[0]).memo, "Notiz")
        menu = openMenu(page, rows(page)[0])
        mouseClick(findChild(menu, "menu-block"))
        compare(Harness.blockedNumbers(), ["0171 2|Bernd"])
        menu = openMenu(page, rows(page)[0])
        mouseClick(findChild(menu, "menu-unblock"))
        compare(Harness.blockedNumbers(), [])
        menu = openMenu(page, rows(page)[0])
        mouseClick(findChild(menu, "menu-copy"))
        compare(Harness.clipboardText(), "0171 2")
        menu = openMenu(page, rows(page)[0])
        mouseClick(findChild(menu, "menu-delete"))
        compare(Store.history.calls.count, 0)
        compare(findChild(page, "emptyState").title, "Keine Anrufe")
    }

    // The note editor's cases: what it opens with, what the user does, what is stored.
    function test_noteEditor_data() {
        return [
            { tag: "no note opens empty and saves nothing", call: {}, opens: ["", false],
              type: "", toggle: false, how: "button", stored: [null, null, null] },
            { tag: "only blanks and line breaks save no note", call: { memo: "alt" }, opens: ["alt", false],
              type: "   ", clear: true, toggle: false, how: "button", stored: [null, null, null] },
            { tag: "open callback opens on, switched off closes the number", call: { callbackNeeded: true },
              opens: ["", true], type: "erledigt", toggle: true, how: "button", stored: ["erledigt", null, null], otherOpen: false },
            { tag: "done callback opens off, switched on reopens", call: { callbackNeeded: true, callbackDone: true },
              opens: ["", false], type: "", toggle: true, how: "button", stored: [null, true, null] },
            { tag: "Ctrl+Return saves", call: {}, opens: ["", false], type: "Angebot", toggle: false, how: "ctrlReturn",
              stored: ["Angebot", null, null] },
            { tag: "Return outside the note saves", call: {}, opens: ["", false], type: "Angebot", toggle: true,
              how: "returnOnSwitch", stored: ["Angebot", true, null] },
            { tag: "Cancel keeps the row", call: { memo: "alt", callbackNeeded: true }, opens: ["alt", true], type: "neu",
              toggle: true, how: "cancel", stored: ["alt", true, null], otherOpen: true },
            { tag: "Escape keeps the row", call: { memo: "alt" }, opens: ["alt", false], type: "neu", toggle: true,
              how: "escape", stored: ["alt", null, null] },
        ]
    }

    function test_noteEditor(data) {
        const ids = Harness.setCalls([
            Object.assign({ number: "030 1234567", direction: "missed", minutesAgo: 1 }, data.call),
            { number: "+49 30 1234567", direction: "missed", callbackNeeded: true, minutesAgo: 60 },
        ])
        const page = make()
        mouseDoubleClickSequence(rows(page)[0], 100, 10)
        const editor = findChild(page, "callNoteEditor")
        tryVerify(() => editor.opened)
        const memo = findChild(editor, "memo")
        const callback = findChild(editor, "callbackSwitch")
        compare([memo.text, callback.checked], data.opens)
        compare(findChild(editor, "noteSubtitle").text.split(" · ")[0], "030 1234567")
        tryVerify(() => memo.activeFocus)
        if (data.clear)
            memo.selectAll()
        for (const c of data.type)
            keyClick(c)
        if (data.toggle)
            mouseClick(callback)
        switch (data.how) {
        case "button": mouseClick(findChild(editor, "saveButton")); break
        case "cancel": mouseClick(findChild(editor, "cancelButton")); break
        case "escape": keyClick(Qt.Key_Escape); break
        case "ctrlReturn": memo.forceActiveFocus(); keyClick(Qt.Key_Return, Qt.ControlModifier); break
        case "returnOnSwitch": callback.forceActiveFocus(); keyClick(Qt.Key_Return); break
        }
        tryVerify(() => !editor.visible)
        const stored = Harness.storedCall(ids[0])
        compare(JSON.stringify([stored.memo, stored.callbackNeeded, stored.callbackDone]), JSON.stringify(data.stored))
        if (data.otherOpen !== undefined)
            compare(Harness.storedCall(ids[1]).callbackDone !== true, data.otherOpen)
    }

    function test_returnInTheNoteStartsANewLine() {
        const ids = Harness.setCalls([{ number: "030 1", direction: "incoming" }])
        const page = make()
        mouseDoubleClickSequence(rows(page)[0], 100, 10)
        const editor = findChild(page, "callNoteEditor")
        tryVerify(() => editor.opened)
        tryVerify(() => findChild(editor, "memo").activeFocus)
        keyClick("a")
        keyClick(Qt.Key_Return)
        keyClick("b")
        verify(editor.visible)
        compare(findChild(editor, "memo").text, "a\nb")
        mouseClick(findChild(editor, "saveButton"))
        tryVerify(() => !editor.visible)
        compare(Harness.storedCall(ids[0]).memo, "a\nb")
    }

    function test_clearAsksFirstAndKeepsTheRoutersList() {
        Harness.setCalls([{ number: "030 1" }, { number: "030 2" }])
        FritzBox.enabled = true
        Harness.setRouterCalls([{ id: "r1", number: "040 9" }])
        const page = make()
        const confirmation = findChild(page, "clearConfirmation")
        mouseClick(findChild(page, "clearButton"))
        tryVerify(() => confirmation.opened)
        compare(confirmation.title, "Anrufliste wirklich leeren?")
        mouseClick(findChild(confirmation, "confirmationCancel"))
        tryVerify(() => !confirmation.visible)
        compare(Store.history.calls.count, 2)
        mouseClick(findChild(page, "clearButton"))
        tryVerify(() => confirmation.opened)
        compare(findChild(confirmation, "confirmationConfirm").text, "Anrufliste leeren")
        mouseClick(findChild(confirmation, "confirmationConfirm"))
        tryVerify(() => !confirmation.visible)
        compare(Store.history.calls.count, 0)
        verify(!findChild(page, "clearButton").enabled)
        verify(!findChild(page, "exportButton").enabled)
        choose(page, "FRITZ!Box")
        compare(rows(page, "routerList").length, 1)
    }

    function test_showingThePageMarksMissedCallsSeenOnlyWhileActive() {
        Harness.setHistorySeenMinutesAgo(60)
        Harness.setCalls([{ number: "030 1", direction: "missed", minutesAgo: 5 }])
        compare(Store.history.unseenMissedCount, 1)
        const page = make()
        compare(Store.history.unseenMissedCount, 0)
        compare(Harness.historySeenAt(), Harness.now())
        Harness.setNow(new Date(2025, 2, 5, 12, 1))
        Harness.insertMissedCall("030 2")
        compare(Store.history.unseenMissedCount, 0)
        Harness.setApplicationActive(false)
        Harness.setNow(new Date(2025, 2, 5, 12, 2))
        Harness.insertMissedCall("030 3")
        compare(Store.history.unseenMissedCount, 1)
        verify(page.visible)
    }

    function test_emptyStates_data() {
        return [
            { tag: "all", filter: "Alle", title: "Keine Anrufe", symbol: "clock", description: "Hier erscheinen deine Anrufe." },
            { tag: "missed", filter: "Verpasst", title: "Keine Anrufe", symbol: "clock" },
            { tag: "callbacks", filter: "Rückrufe", title: "Keine offenen Rückrufe", symbol: "checkmark.circle",
              description: "Verpasste Anrufe und markierte Gespräche erscheinen hier, bis du zurückgerufen hast." },
            { tag: "router", filter: "FRITZ!Box", title: "Keine Anrufe aus der FRITZ!Box", symbol: "network",
              description: "Hier erscheinen alle Anrufe der FRITZ!Box – auch an anderen Telefonen." },
            { tag: "router loading with an error", filter: "FRITZ!Box", syncing: true, error: "Anmeldung fehlgeschlagen",
              title: "Wird geladen …", symbol: "network", description: "Anmeldung fehlgeschlagen" },
            { tag: "a search that finds nothing", filter: "Alle", search: "zzz", calls: true, title: "Keine Anrufe", symbol: "clock" },
        ]
    }

    function test_emptyStates(data) {
        FritzBox.enabled = true
        if (data.calls)
            Harness.setCalls([{ number: "030 1" }])
        Harness.setRouterSyncing(data.syncing === true)
        Harness.setRouterError(data.error || "")
        const page = make(data.search)
        choose(page, data.filter)
        const empty = findChild(page, "emptyState")
        verify(empty.visible)
        compare(empty.title, data.title)
        compare(empty.symbol, data.symbol)
        if (data.description)
            compare(empty.description, data.description)
        verify(!findChild(page, "exportButton").enabled)
        if (data.syncing)
            verify(!findChild(page, "refreshButton").enabled)
    }

    function test_routerRowsAndTheirMenu() {
        FritzBox.enabled = true
        Harness.setRouterCalls([
            { id: "1", number: "", name: "", direction: "missed", rejected: true, device: "Küche", minutesAgo: 1 },
            { id: "2", number: "0171 9", name: "", direction: "incoming", device: "", minutesAgo: 2, duration: 3725 },
        ])
        const page = make()
        choose(page, "FRITZ!Box")
        const shown = rows(page, "routerList")
        compare(shown.length, 2)
        compare(findChild(shown[0], "rowTitle").text, "Unbekannt")
        compare(findChild(shown[0], "rowDetail").text, "Abgewiesen · an Küche")
        verify(!findChild(shown[0], "callButton").enabled)
        compare(findChild(shown[1], "rowDuration").text, "1:02:05")
        let menu = openMenu(page, shown[0], "routerMenu")
        compare(menuEntries(menu), ["Anrufen (aus)", "Nummer kopieren (aus)"])
        menu.close()
        tryVerify(() => !menu.visible)
        menu = openMenu(page, shown[1], "routerMenu")
        compare(menuEntries(menu), ["Anrufen", "Nummer kopieren", "Als Kontakt speichern …"])
        mouseClick(findChild(menu, "menu-saveContact"))
        compare(newContact.signalArguments[0][0], "0171 9")
    }

    function test_exportWritesTheShownCallsIntoTheChosenFile() {
        Harness.setCalls([
            { number: "030 1", name: "Meier; \"Ida\"", direction: "missed", minutesAgo: 1, memo: "a\r\nb" },
            { number: "040 2", direction: "incoming", minutesAgo: 2, duration: 95 },
        ])
        const folder = Harness.makeFolder("ok")
        Harness.answerSaveDialog(folder + "/Liste")
        const page = make("Meier")
        mouseClick(findChild(page, "exportButton"))
        compare(Harness.savesOffered().slice(-1)[0], "Anrufliste 2025-03-05.csv")
        compare(Harness.folderEntries(folder), ["Liste.csv"])
        compare(Harness.fileText(folder + "/Liste.csv"),
                "<BOM>Datum;Uhrzeit;Richtung;Name;Nummer;Dauer;Hinweis;Notiz;Rückruf\n"
                + "05.03.2025;11:59;Verpasst;\"Meier; \"\"Ida\"\"\";030 1;;;a  b;\n")
        verify(!findChild(page, "exportAlert").visible)
    }

    // In a narrow window the commands fold into the menu behind "Weitere Befehle", the
    // filter into a drop-down list, and nothing lies beyond the page; the menu's commands
    // act as the buttons do.
    function test_aNarrowPageFoldsItsCommandsIntoAMenu_data() {
        return [
            { tag: "wide", width: 1000, folded: false, pickerFolded: false },
            { tag: "400", width: 400, folded: true, pickerFolded: false },
            { tag: "340 with the router's list", width: 340, router: true, folded: true, pickerFolded: true },
        ]
    }
    function test_aNarrowPageFoldsItsCommandsIntoAMenu(data) {
        FritzBox.enabled = data.router === true
        Harness.setCalls([{ number: "030 1", name: "Meier", direction: "missed", minutesAgo: 1 }])
        const folder = Harness.makeFolder("schmal")
        Harness.answerSaveDialog(folder + "/Liste")
        const page = createTemporaryObject(pageComponent, testCase, { width: data.width, height: 600 })
        waitForRendering(page)
        compare(findChild(page, "exportButton").visible, !data.folded)
        compare(findChild(page, "clearButton").visible, !data.folded)
        compare(findChild(page, "moreButton").visible, data.folded)
        compare(findChild(page, "segmentPicker").visible, data.pickerFolded)
        const outside = WindowShape.outside(page)
        verify(outside.length === 0, outside.join("\n"))
        if (!data.folded)
            return
        mouseClick(findChild(page, "moreButton"))
        const menu = findChild(page, "commandMenu")
        tryCompare(menu, "opened", true)
        verify(findChild(menu, "menuExport").enabled)
        mouseClick(findChild(menu, "menuExport"))
        compare(Harness.folderEntries(folder), ["Liste.csv"])
    }

    function test_exportIntoAReadOnlyFolderAlertsAndWritesNothing() {
        Harness.setCalls([{ number: "030 1" }])
        const folder = Harness.makeFolder("gesperrt")
        Harness.lockFolder(folder)
        Harness.answerSaveDialog(folder + "/Anrufliste.csv")
        const page = make()
        mouseClick(findChild(page, "exportButton"))
        const alert = findChild(page, "exportAlert")
        tryVerify(() => alert.opened)
        compare(alert.title, "Export fehlgeschlagen")
        compare(alert.message, "„Anrufliste.csv“ konnte nicht gespeichert werden: Keine Berechtigung.")
        Harness.unlockFolder()
        compare(Harness.folderEntries(folder), [])
        keyClick(Qt.Key_Escape)
        tryVerify(() => !alert.visible)
    }

    function test_aCancelledExportWritesAndSaysNothing() {
        Harness.setCalls([{ number: "030 1" }])
        const folder = Harness.makeFolder("abgebrochen")
        Harness.answerSaveDialog("")
        const page = make()
        mouseClick(findChild(page, "exportButton"))
        compare(Harness.folderEntries(folder), [])
        verify(!findChild(page, "exportAlert").visible)
    }

    // Damaged or odd rows show and export one line each; a row without a number shows the
    // empty number as it was recorded.
    function test_oddRowsShowAndExportOneLineEach() {
        const memo = "x".repeat(10 * 1024)
        Harness.setCalls([
            { number: "", direction: "missed", minutesAgo: -60 * 24 * 365 * 30 },
            { number: "030 1", name: "A;\"B\"\nC", memo: memo, minutesAgo: 1 },
            { number: "030 2", name: "", minutesAgo: 60 * 24 * 365 * 55 },
            { number: "=1+2", name: "@Chef", minutesAgo: 2 },
        ])
        const folder = Harness.makeFolder("seltsam")
        Harness.answerSaveDialog(folder + "/seltsam.csv")
        const page = make()
        const shown = rows(page)
        compare(shown.length, 4)
        compare(shown.map(row => findChild(row, "rowTitle").text), ["", "A;\"B\"\nC", "@Chef", "030 2"])
        mouseClick(findChild(page, "exportButton"))
        const lines = Harness.fileText(folder + "/seltsam.csv").split("\n")
        compare(lines.length, 6, "header, four rows and the end of the last line")
        compare(lines[5], "")
        verify(lines[2].indexOf(memo) > 0)
        compare(lines[3].split(";")[3], "'@Chef")
        compare(lines[3].split(";")[4], "'=1+2")
    }
}
