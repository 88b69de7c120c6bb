import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Call
import ReziziRiza.Testing
import "MainWindowPages.js" as MainWindowPages

// Every window of the program at its minimum size, full of the presentation's sample data:
// the main window on each page and each settings page (also at 400, just after the sidebar
// hid), the tray panel and the call window. Nothing may lie outside its window; texts wrap
// (a settings page's between words) or elide, commands fold into a menu, and only a page's own scrolling up and down may hide
// anything.
RzTestCase {
    id: testCase
    name: "WindowsAtMinimumSize"
    when: windowShown
    width: 200
    height: 200

    Component {
        id: mainComponent
        Main {}
    }
    Component {
        id: trayComponent
        TrayPopup {}
    }
    Component {
        id: callComponent
        CallWindow {}
    }

    function initTestCase() {
        Harness.setPreference("setupCompleted", true)
        Harness.loadSampleData()
    }

    function init() {
        App.section = ""
        App.dialNumber = ""
        Phone.lastError = ""
        Harness.phone.reset()
        Harness.phone.setRegistration("failed", "Anmeldung abgelehnt: Benutzername oder Kennwort der "
                                      + "Telefonie-Anmeldung falsch (403 Forbidden)")
    }
    function cleanup() {
        Harness.phone.reset()
    }

    // What lies outside the window once its layouts have settled over a few frames.
    function outsideOf(window) {
        waitForRendering(window.contentItem)
        for (let i = 0; i < 40 && WindowShape.outsideWindow(window).length > 0; ++i)
            wait(25)
        return WindowShape.outsideWindow(window)
    }

    // What lies outside, as lines naming the size; none when it holds.
    function faultsOf(window, what) {
        const outside = outsideOf(window)
        return outside.length === 0 ? []
                                    : [what + " at " + window.width + " × " + window.height + ":\n  " + outside.join("\n  ")]
    }

    // The main window opened at the width (its minimum width when none is given) and its
    // minimum height, started. Opened so rather than narrowed: every width starts afresh.
    function makeMain(width) {
        const window = createTemporaryObject(mainComponent, testCase, { width: width || 340, height: 480 })
        verify(window !== null)
        const view = findChild(window.contentItem, "contentView")
        tryCompare(view, "started", true)
        compare(window.width, width || window.minimumWidth)
        compare(window.height, window.minimumHeight)
        return window
    }

    function test_theMainWindowOnEachPage_data() {
        return MainWindowPages.sections().map(section => ({ tag: section, section: section }))
    }
    function test_theMainWindowOnEachPage(data) {
        let faults = []
        for (const width of [400, 340]) {
            const window = makeMain(width)
            App.section = data.section
            const stack = findChild(window.contentItem, "detailStack")
            tryVerify(() => stack.currentItem !== null && stack.currentItem.objectName === "page-" + data.section)
            if (data.section === "dial")
                App.dialNumber = "+49 30 1234 5678 9012 3456"
            faults = faults.concat(faultsOf(window, data.section))
            window.destroy()
            wait(0)
        }
        verify(faults.length === 0, faults.join("\n"))
    }

    function test_eachSettingsPage_data() {
        return MainWindowPages.settingsPages().map(id => ({ tag: id, page: id }))
    }
    function test_eachSettingsPage(data) {
        const window = makeMain()
        App.section = "settings"
        const stack = findChild(window.contentItem, "detailStack")
        tryVerify(() => stack.currentItem !== null && stack.currentItem.objectName === "page-settings")
        stack.currentItem.openPage(SettingsPages.pageOf(data.page))
        tryCompare(stack, "depth", 2)
        // The rows a switch shows only while it is on, on as in the presentation.
        const switchRow = findChild(stack.currentItem, ({ schedule: "hoursEnabled" })[data.page] ?? "-")
        if (switchRow && !switchRow.checked) {
            tryCompare(stack, "busy", false)
            mouseClick(switchRow.switchItem)
            tryCompare(switchRow, "checked", true)
        }
        let faults = faultsOf(window, data.page)
        // Each section's rows stay inside its frame too, not only inside the window.
        for (const frame of sectionFrames(stack.currentItem)) {
            const outside = WindowShape.outside(frame)
            if (outside.length > 0)
                faults.push(data.page + ", a section's frame at " + window.width + ":\n  " + outside.join("\n  "))
        }
        // A label wraps between its words: a word too long for its room means the row should
        // put its control below the label instead.
        const broken = WindowShape.brokenWords(stack.currentItem)
        if (broken.length > 0)
            faults.push(data.page + ", words broken at " + window.width + ":\n  " + broken.join("\n  "))
        verify(faults.length === 0, faults.join("\n"))
    }

    function sectionFrames(item) {
        let frames = item.objectName === "sectionFrame" && item.visible ? [item] : []
        for (let i = 0; i < item.children.length; ++i)
            frames = frames.concat(sectionFrames(item.children[i]))
        return frames
    }

    function test_theContactEditor() {
        const window = makeMain()
        App.requestNewContact("+49 30 1234 5678 9012 3456")
        const editor = findChild(findChild(window.contentItem, "contentView"), "contactEditor")
        tryVerify(() => editor.opened)
        const outside = outsideOf(window)
        verify(outside.length === 0, outside.join("\n"))
        editor.close()
    }

    function test_theTrayPanel_data() {
        return [
            { tag: "idle" },
            { tag: "ringing", kind: "ringing" },
            { tag: "connected", kind: "connected" },
        ]
    }
    function test_theTrayPanel(data) {
        if (data.kind)
            Harness.phone.setCall(data.kind, "+49 30 1234 5678 9012", "Maximiliane-Theresa Schwarzenberg-Hohenlohe")
        const window = createTemporaryObject(trayComponent, testCase)
        verify(window !== null)
        window.show()
        const outside = outsideOf(window)
        verify(outside.length === 0, outside.join("\n"))
    }

    function test_theCallWindow_data() {
        return [
            { tag: "ringing", kind: "ringing" },
            { tag: "connected with a notice", kind: "connected",
              notice: "Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser Kombination "
                      + "nicht verfügbar." },
        ]
    }
    function test_theCallWindow(data) {
        Harness.phone.setCall(data.kind, "+49 30 1234 5678 9012", "Maximiliane-Theresa Schwarzenberg-Hohenlohe")
        if (data.notice)
            Harness.phone.setAudioNotice(data.notice)
        const window = createTemporaryObject(callComponent, testCase, { visible: true })
        verify(window !== null)
        window.width = window.minimumWidth
        window.height = window.minimumHeight
        const outside = outsideOf(window)
        verify(outside.length === 0, outside.join("\n"))
    }
}
