import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Shared
import ReziziRiza.Call
import ReziziRiza.Testing

// Where the call shows: a window "Anruf" per call while "separateCallWindow" is on, raised
// for a second main window, closed (its frame saved) when the call ends or the setting goes
// off; a sheet over the main window otherwise, which Escape dismisses, ending the call.
RzTestCase {
    id: testCase
    name: "CallHost"
    when: windowShown
    width: 1000
    height: 700

    Component {
        id: hostComponent
        CallHost {}
    }

    function init() {
        Harness.phone.reset()
        Harness.setQuickActions({ enabled: false, sections: [] })
        Harness.setPreference("ReziziRizaAnruffenster", null)
        CallWindowController.separateWindow = true
    }
    function cleanup() {
        Harness.phone.reset()
        CallWindowController.close()
    }

    function test_aWindowPerCallClosedWhenTheCallEnds() {
        const host = createTemporaryObject(hostComponent, testCase)
        compare(CallWindowController.window, null)
        Harness.phone.setCall("ringing", "0301112222", "Anna Berg")
        const first = CallWindowController.window
        verify(first !== null)
        compare(first.title, "Anruf")
        compare(first.panel, true)
        tryCompare(first, "visible", true)
        // The window refuses to be closed by the window manager.
        first.close()
        compare(first.visible, true)
        // Changing between states keeps the same window, which grows with the view.
        const ringingHeight = first.height
        Harness.phone.setCall("connected", "0301112222", "Anna Berg")
        compare(CallWindowController.window, first)
        tryVerify(() => first.height > ringingHeight)
        first.x = 40
        first.y = 60
        first.width = 600
        first.height = 720
        Harness.phone.setCall("idle", "")
        compare(CallWindowController.window, null)
        const saved = Harness.preference("ReziziRizaAnruffenster")
        compare(saved.width, 600)
        compare(saved.height, 720)

        // The next call gets a new window at the saved size.
        Harness.phone.setCall("ringing", "0301112222")
        const second = CallWindowController.window
        verify(second !== null && second !== first)
        compare(second.width, 600)
        compare(second.height, 720)
        // A kept frame stays as the user left it.
        compare(second.growsWithView, false)
        host.destroy()
    }

    // Made while the program is dark, the window's controls are dark too: their text stands
    // out from the button it is on, not light on light.
    function test_theWindowTakesTheProgramsAppearance() {
        Harness.appearance = "dark"
        const host = createTemporaryObject(hostComponent, testCase)
        Harness.phone.setCall("connected", "0301112222", "Anna Berg")
        const window = CallWindowController.window
        verify(window !== null)
        tryCompare(window, "visible", true)
        const mute = findChild(window.contentItem, "muteButton")
        verify(mute !== null)
        verify(mute.palette.button.hslLightness < 0.5, "button " + mute.palette.button)
        verify(contrastRatio(mute.palette.buttonText, mute.palette.button) >= 4.5,
               mute.palette.buttonText + " on " + mute.palette.button)
        Harness.appearance = "light"
        host.destroy()
    }

    function test_aSecondMainWindowRaisesTheWindowAndRestoresIt() {
        createTemporaryObject(hostComponent, testCase)
        Harness.phone.setCall("ringing", "0301112222")
        const window = CallWindowController.window
        tryCompare(window, "visible", true)
        window.showMinimized()
        // A second main window's content asks again when it first shows.
        createTemporaryObject(hostComponent, testCase)
        compare(CallWindowController.window, window)
        compare(window.visibility !== Window.Minimized, true)
    }

    function test_theSheetShowsWhileTheSettingIsOffAndSwitchingMovesTheCall() {
        const host = createTemporaryObject(hostComponent, testCase)
        CallWindowController.separateWindow = false
        Harness.phone.setCall("ringing", "0301112222")
        compare(CallWindowController.window, null)
        const sheet = findChild(host, "callSheet")
        tryCompare(sheet, "opened", true)
        Harness.phone.setCall("connected", "0301112222")
        waitForRendering(sheet.contentItem)
        // Escape while a text field has the focus neither closes the sheet nor ends the call.
        findChild(sheet.contentItem, "noteField").forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(sheet.visible, true)
        compare(Phone.state, PhoneCallState.Kind.connected)
        // The setting comes on: the sheet goes, the window comes; the call goes on.
        CallWindowController.separateWindow = true
        tryCompare(sheet, "visible", false)
        verify(CallWindowController.window !== null)
        compare(Phone.state, PhoneCallState.Kind.connected)
        CallWindowController.separateWindow = false
        compare(CallWindowController.window, null)
        tryCompare(sheet, "opened", true)
        // The far end hangs up: the sheet closes by itself.
        Harness.phone.setCall("idle", "")
        tryCompare(sheet, "visible", false)
        // Dismissing the sheet with Escape ends the call, a ringing one too.
        for (const kind of ["ringing", "connected"]) {
            Harness.phone.setCall(kind, "0301112222")
            tryCompare(sheet, "opened", true)
            findChild(sheet.contentItem, "sheetCallView").forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(Phone.state, PhoneCallState.Kind.idle, kind)
            tryCompare(sheet, "visible", false)
        }
    }

    function expectInside(window) {
        tryVerify(() => WindowShape.outsideWindow(window).length === 0, 2000)
        const outside = WindowShape.outsideWindow(window)
        verify(outside.length === 0, outside.join("\n"))
    }

    function test_theWindowFitsTheViewAsThePanelAndKeypadComeAndGo() {
        createTemporaryObject(hostComponent, testCase)
        Harness.setQuickActions({ enabled: true, startVisible: true, side: "right", sections: [
            { name: "Kunden", actions: [ { alias: "Besetzt", kind: "reject" } ] } ] })
        // An outgoing call has no panel; it comes when the call connects.
        Harness.phone.setCall("calling", "0301112222", "Anna Berg")
        const window = CallWindowController.window
        tryCompare(window, "visible", true)
        const view = window.view
        const narrow = window.width
        Harness.phone.setCall("connected", "0301112222", "Anna Berg")
        tryCompare(findChild(view, "quickActionPanel"), "visible", true)
        tryVerify(() => window.width > narrow + 200, 3000, "the window widens for the panel")
        expectInside(window)
        // The panel goes: the window narrows again.
        mouseClick(findChild(view, "hideQuickPanel"))
        tryVerify(() => window.width <= narrow + 1, 3000, "the window narrows without the panel")
        expectInside(window)
        // The keypad comes and goes: the window grows and shrinks with it.
        const low = window.height
        view.showKeypad = true
        tryVerify(() => window.height > low + 100, 3000, "the window grows for the keypad")
        view.showKeypad = false
        tryVerify(() => window.height <= low + 1, 3000, "the window shrinks after the keypad")
    }
}
