import QtQuick
import QtQuick.Controls
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Testing

// The main window with the presentation's sample data at 1280 × 800: the window, the window
// at 500 wide, the wizard, the contact editor and the alert.
ScreenshotTestCase {
    id: testCase
    name: "MainScreenshots"

    Component {
        id: contentComponent
        ContentView {}
    }

    function init() {
        App.section = ""
        Phone.lastError = ""
        Harness.setPreference("setupCompleted", true)
        Harness.phone.setRegistration("registered")
        Store.boxNewMessageCount = 2
    }

    function make(width) {
        const view = createTemporaryObject(contentComponent, testCase, { width: width, height: 800 })
        waitForRendering(view)
        return view
    }

    function test_window() {
        const view = make(1280)
        App.section = "contacts"
        shoot(view, "fenster")
        App.section = "dial"
        App.dialNumber = "030 23125499"
        shoot(view, "fenster-waehlen")
    }

    function test_narrowWindow() {
        const view = make(500)
        App.section = "history"
        shoot(view, "fenster-500")
    }

    function test_wizard() {
        Harness.setPreference("setupCompleted", null)
        const view = make(1280)
        shoot(view, "assistent")
    }

    // Sheets and alerts are opened in each appearance, as a user sees them.
    function shootEach(name, open, close) {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const view = make(1280)
            open(view)
            wait(30)
            verify(Harness.screenshot(view, name), name + " (" + appearance + ")")
            close(view)
            // One content per window: a second one's shortcuts would be ambiguous.
            view.destroy()
            wait(0)
        }
        Harness.appearance = "light"
    }

    function test_contactEditor() {
        Store.contacts.saveToAppleContacts = true
        shootEach("kontakt-editor", (view) => {
            App.section = "contacts"
            keySequence("Ctrl+N")
            const editor = findChild(view, "contactEditor")
            tryVerify(() => editor.opened)
            for (const c of "Marie")
                keyClick(c)
            mouseClick(findChild(editor, "phone"))
            for (const c of "0151 2345678")
                keyClick(c)
        }, (view) => {
            keyClick(Qt.Key_Escape)
            tryVerify(() => !findChild(view, "contactEditor").visible)
        })
        Store.contacts.saveToAppleContacts = false
    }

    function test_alert() {
        shootEach("hinweis", (view) => {
            Phone.lastError = "Kein Kontakt mit dem Namen „Xaver“ gefunden."
            tryVerify(() => findChild(view, "alert").opened)
        }, (view) => {
            keyClick(Qt.Key_Escape)
            tryVerify(() => !findChild(view, "alert").visible)
        })
    }
}
