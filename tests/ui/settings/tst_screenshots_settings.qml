import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The settings in the main window as a user sees them, light and dark, with the presentation's
// sample data: the home, the telephone page in each mode, and the router page with a test
// result and with an error.
ScreenshotTestCase {
    id: testCase
    name: "SettingsScreenshots"

    Component {
        id: contentComponent
        ContentView {}
    }

    function initTestCase() {
        Harness.setPreference("setupCompleted", true)
    }

    function make() {
        App.section = "settings"
        const view = createTemporaryObject(contentComponent, testCase, { width: 1280, height: 800 })
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function stackOf(view) {
        return findChild(view, "detailStack")
    }

    function open(view, page) {
        const stack = stackOf(view)
        mouseClick(findChild(stack.currentItem, "row-" + page))
        tryCompare(stack, "busy", false)
        waitForRendering(view)
        return stack.currentItem
    }

    function setUpLine() {
        Harness.phone.reset()
        Phone.account.username = "reziziriza"
        Phone.account.password = "Sommer-Wiese-42"
        Phone.account.registrar = "fritz.box"
    }

    // The window's start-up connects a complete account; the line then seems registered.
    function makeRegistered() {
        const view = make()
        Harness.phone.setRegistration("registered")
        waitForRendering(view)
        return view
    }

    function typeInto(item, text) {
        item.forceActiveFocus()
        item.selectAll()
        for (const c of text)
            keyClick(c)
    }

    function test_home() {
        setUpLine()
        const view = makeRegistered()
        shoot(view, "start")
    }

    function test_telephonePageInEachMode() {
        setUpLine()
        const view = makeRegistered()
        const page = open(view, "phone")
        shoot(view, "telefon-fritzbox")
        findChild(page, "guide").expanded = true
        waitForRendering(view)
        const form = findChild(page, "phoneSettings")
        form.ScrollBar.vertical.position = 1 - form.ScrollBar.vertical.size
        shoot(view, "telefon-fritzbox-anleitung")
        Harness.phone.setMode("iPhone")
        shoot(view, "telefon-handy")
        Harness.phone.setMode("demo")
        shoot(view, "telefon-demo")
        Harness.phone.setMode("sip")
    }

    function test_routerPageWithATestResultAndWithAnError() {
        setUpLine()
        Harness.serveRouter(2)
        const view = makeRegistered()
        const page = open(view, "fritzData")
        mouseClick(findChild(page, "enabledSwitch"))
        typeInto(findChild(page, "hostInput"), Harness.routerAddress())
        typeInto(findChild(page, "usernameInput"), "telefon-app")
        typeInto(findChild(page, "password"), "geheim")
        mouseClick(findChild(page, "testButton"))
        tryVerify(() => findChild(page, "testResult").visible, 8000)
        tryVerify(() => FritzBox.hasLastSync && !FritzBox.isSyncing, 8000)
        findChild(page, "testButton").forceActiveFocus()
        waitForRendering(view)
        shoot(view, "fritzbox-daten-test")

        Harness.serveRouter(1, true)
        typeInto(findChild(page, "password"), "falsch")
        mouseClick(findChild(page, "testButton"))
        tryVerify(() => findChild(page, "testResult").visible, 8000)
        FritzBox.refresh()
        tryVerify(() => FritzBox.hasLastError && !FritzBox.isSyncing, 8000)
        findChild(page, "testButton").forceActiveFocus()
        waitForRendering(view)
        shoot(view, "fritzbox-daten-fehler")

        const back = findChild(view, "backButton")
        mouseClick(back)
        tryCompare(stackOf(view), "busy", false)
        waitForRendering(view)
        shoot(view, "start-mit-fehler")
        FritzBox.enabled = false
    }
}
