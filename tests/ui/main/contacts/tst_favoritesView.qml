import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Testing

// The favourites page in the real ContentView: a tile per own favourite in stored order, the
// columns, the call buttons in the answer colour, the number's copy menu, the empty state.
RzTestCase {
    id: testCase
    name: "FavoritesView"
    width: 1000
    height: 680
    when: windowShown

    Component {
        id: contentComponent
        ContentView {}
    }

    function init() {
        App.section = ""
        Harness.setPreference("setupCompleted", true)
        Theme.answerHex = "#30A14E"
        Harness.setOwnContacts([
            { firstName: "Zora", lastName: "Zett", phone: "030 111", favorite: true },
            { firstName: "Anna", lastName: "Alt", phone: "030 222" },
            { firstName: "Bernd", lastName: "Bär", phone: "030 333", favorite: true },
        ])
        Harness.takeDialled()
    }

    function make(width) {
        const view = createTemporaryObject(contentComponent, testCase, { width: width || 1000, height: 680 })
        App.section = "favorites"
        waitForRendering(view)
        return view
    }

    function page(view) {
        return findChild(view, "detailStack").currentItem
    }
    function tiles(view) {
        const grid = findChild(page(view), "favoritesGrid")
        grid.forceLayout()
        const shown = []
        for (let i = 0; i < grid.count; ++i)
            shown.push(grid.itemAtIndex(i))
        return shown
    }

    function test_aTilePerFavouriteInStoredOrder() {
        const view = make()
        compare(page(view).title, "Favoriten")
        const shown = tiles(view)
        compare(shown.map(t => findChild(t, "tileName").text), ["Zora Zett", "Bernd Bär"])
        compare(shown.map(t => findChild(t, "tileNumber").text), ["030 111", "030 333"])
        verify(!findChild(page(view), "emptyState").visible)
        mouseClick(findChild(shown[1], "tileCallButton"))
        compare(Harness.takeDialled(), ["030 333"])
    }

    function test_columnsFitTheWidthAtAtLeast170() {
        const view = make(1000)
        const grid = findChild(page(view), "favoritesGrid")
        // The page is the window less the sidebar.
        const pageWidth = page(view).width
        compare(grid.columns, Math.floor((pageWidth - 16) / 186))
        verify(grid.cellWidth - 16 >= 170)
        view.width = 560
        tryVerify(() => grid.cellWidth - 16 >= 170 && grid.columns === Math.max(1, Math.floor((page(view).width - 16) / 186)))
        const [first, second] = tiles(view)
        compare(first.y, second.y, "two columns still fit")
        view.width = 350
        tryCompare(grid, "columns", 1)
        verify(tiles(view)[1].y > tiles(view)[0].y)
    }

    function test_theCallButtonTakesTheAnswerColourAndGreenForNoColour() {
        const view = make()
        const button = findChild(tiles(view)[0], "tileCallButton")
        compare(button.text, "Anrufen")
        compare(button.background.color, Qt.color("#30A14E"))
        Theme.answerHex = "#123ABC"
        compare(button.background.color, Qt.color("#123ABC"))
        Theme.answerHex = "grün"
        compare(button.background.color, SystemColors.green)
    }

    function test_theNumberCopiesFromItsMenu() {
        const view = make()
        const number = findChild(tiles(view)[0], "tileNumber")
        mouseClick(number, number.width / 2, number.height / 2, Qt.RightButton)
        const menu = findChild(number, "copyNumberMenu")
        tryVerify(() => menu.opened)
        findChild(menu.contentItem, "copyNumberItem").triggered()
        compare(Harness.clipboardText(), "030 111")
        tryVerify(() => !menu.visible)
    }

    function test_noFavouritesShowsTheEmptyState() {
        Harness.setOwnContacts([{ firstName: "Anna", lastName: "Alt", phone: "030 222" }])
        const view = make()
        const empty = findChild(page(view), "emptyState")
        verify(empty.visible)
        compare(empty.title, "Keine Favoriten")
        compare(empty.description, "Markiere Kontakte per Rechtsklick als Favorit.")
        compare(empty.symbol, "star")
        // A new favourite shows at once.
        Harness.setOwnContacts([{ firstName: "Anna", lastName: "Alt", phone: "030 222", favorite: true }])
        tryCompare(tiles(view), "length", 1)
        verify(!empty.visible)
    }

    function test_aFavouriteWithoutNameOrNumberStaysReadable() {
        Harness.setOwnContacts([{ firstName: "", lastName: "", phone: "", favorite: true }])
        const view = make()
        compare(findChild(tiles(view)[0], "tileName").text, "Ohne Namen")
    }
}
