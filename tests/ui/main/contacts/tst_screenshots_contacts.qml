import QtQuick
import QtQuick.Controls
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Testing

// The favourites, contacts and dial pad pages with the presentation's sample data (and two
// entries of the router's phone book and a system contact beside them) at 1280 × 800.
ScreenshotTestCase {
    id: testCase
    name: "ContactScreenshots"

    Component {
        id: contentComponent
        ContentView {}
    }

    function initTestCase() {
        Harness.setPreference("setupCompleted", true)
        Harness.phone.setRegistration("registered")
        Harness.writeCard("ines.vcf", "ines-roth", "Ines", "Roth", ["0621 23125412"])
        Store.contacts.showAppleContacts = true
        tryVerify(() => !Store.contacts.appleContactsLoading, 5000)
        Harness.setRouterContacts([{ firstName: "Praxis", lastName: "Dr. Lehmann", phone: "030 23125420" },
                                   { firstName: "Werkstatt", lastName: "Ost", phone: "030 23125421" }])
    }

    function init() {
        App.section = ""
        App.dialNumber = ""
        Phone.lastError = ""
    }

    function make(section) {
        const view = createTemporaryObject(contentComponent, testCase, { width: 1280, height: 800 })
        App.section = section
        waitForRendering(view)
        // The pointer rests on the sidebar, so no row shows it hovering.
        mouseMove(view, 110, 500)
        return view
    }

    function page(view) {
        return findChild(view, "detailStack").currentItem
    }

    function test_favorites() {
        const view = make("favorites")
        shoot(view, "favoriten")
    }

    function test_contacts() {
        const view = make("contacts")
        tryVerify(() => findChild(page(view), "contactList").count === 13)
        shoot(view, "kontakte")
        view.search = "mann"
        shoot(view, "kontakte-suche")
        view.search = "Xaver"
        shoot(view, "kontakte-leer")
    }

    function test_contactMenu() {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const view = make("contacts")
            const list = findChild(page(view), "contactList")
            let row = null
            for (let i = 0; i < list.count && !row; ++i) {
                if (list.itemAtIndex(i).name === "Sabine Krüger")
                    row = list.itemAtIndex(i)
            }
            verify(row !== null)
            mouseClick(row, 340, row.height / 2, Qt.RightButton)
            const menu = findChild(page(view), "contactMenu")
            tryVerify(() => menu.opened)
            wait(30)
            verify(Harness.screenshot(view, "kontakte-menue"), appearance)
            menu.close()
            tryVerify(() => !menu.visible)
            // One content per window: a second one's shortcuts would be ambiguous.
            view.destroy()
            wait(0)
        }
        Harness.appearance = "light"
    }

    function test_dialPad() {
        const view = make("dial")
        App.dialNumber = "ma"
        shoot(view, "waehlen-name")
        App.dialNumber = "Xaver"
        shoot(view, "waehlen-nicht-gefunden")
        App.dialNumber = "+49 30 2312 5401 0815 4711"
        shoot(view, "waehlen-lange-nummer")
    }
}
