import QtQuick
import QtQuick.Controls
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Testing

// The call history in the main window with the presentation's sample data at 1280 × 800:
// each filter, a row's menu, the note editor, the clear confirmation and an empty state.
ScreenshotTestCase {
    id: testCase
    name: "HistoryScreenshots"

    Component {
        id: contentComponent
        ContentView {}
    }

    function init() {
        App.section = ""
        Phone.lastError = ""
        Harness.setPreference("setupCompleted", true)
        Harness.phone.setRegistration("registered")
        FritzBox.enabled = true
        FritzBox.useCallList = true
        Harness.setRouterCalls([
            { id: "1", number: "030 23125499", name: "Praxis Dr. Weber", direction: "incoming", device: "Büro", minutesAgo: 35, duration: 312 },
            { id: "2", number: "0171 4455667", name: "", direction: "missed", rejected: true, device: "Küche", minutesAgo: 140 },
            { id: "3", number: "089 998877", name: "Stadtwerke", direction: "outgoing", device: "Wohnzimmer", minutesAgo: 60 * 26, duration: 95 },
            { id: "4", number: "", name: "", direction: "missed", device: "", minutesAgo: 60 * 50 },
        ])
    }

    function make() {
        const view = createTemporaryObject(contentComponent, testCase, { width: 1280, height: 800 })
        App.section = "history"
        waitForRendering(view)
        return view
    }

    function pageOf(view) {
        return findChild(view, "detailStack").currentItem
    }

    function choose(page, index) {
        const picker = findChild(page, "filterPicker")
        // The segments stand in a row of their own inside the picker.
        const segment = findChild(picker, "segment" + index)
        verify(segment !== null && segment.visible, "segment" + index)
        waitForItemPolished(picker)
        mouseClick(segment)
        waitForRendering(page)
    }

    function test_filters() {
        const view = make()
        const page = pageOf(view)
        shoot(view, "alle")
        choose(page, 1)
        shoot(view, "verpasst")
        choose(page, 2)
        shoot(view, "rueckrufe")
        choose(page, 3)
        shoot(view, "fritzbox")
    }

    // Popups and sheets are opened in each appearance, as a user sees them.
    function shootEach(name, open) {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const view = make()
            open(view, pageOf(view))
            wait(60)
            verify(Harness.screenshot(view, name), name + " (" + appearance + ")")
            view.destroy()
            wait(0)
        }
        Harness.appearance = "light"
    }

    function firstRow(page) {
        const list = findChild(page, "historyList")
        list.forceLayout()
        return list.itemAtIndex(0)
    }

    function test_menu() {
        shootEach("kontextmenue", (view, page) => {
            const row = firstRow(page)
            mouseClick(row, row.width - 320, row.height / 2, Qt.RightButton)
            const menu = findChild(page, "historyMenu")
            tryVerify(() => menu.opened)
            waitForItemPolished(menu.contentItem)
        })
    }

    function test_noteEditor() {
        shootEach("notiz", (view, page) => {
            mouseDoubleClickSequence(firstRow(page), 200, 10)
            const editor = findChild(page, "callNoteEditor")
            tryVerify(() => editor.opened)
            for (const c of "Angebot bis Freitag schicken")
                keyClick(c)
        })
    }

    function test_clearConfirmation() {
        shootEach("leeren-bestaetigen", (view, page) => {
            mouseClick(findChild(page, "clearButton"))
            tryVerify(() => findChild(page, "clearConfirmation").opened)
        })
    }

    function test_emptyState() {
        const view = make()
        const page = pageOf(view)
        page.search = "keine Treffer"
        choose(page, 2)
        shoot(view, "leer-rueckrufe")
        Harness.setRouterCalls([])
        Harness.setRouterError("Die FRITZ!Box antwortet nicht.")
        choose(page, 3)
        shoot(view, "leer-fritzbox")
        Harness.setRouterError("")
    }
}
