import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing
import "MainWindowPages.js" as MainWindowPages

// Every page of the real main window as the window manager shows it, with the presentation's
// sample data, light and dark, at 1280 × 800 and at 360 × 700: each section of the sidebar and
// each page the settings home opens, as "<nn>-<page>-<size>" in the folder "pages". One window
// per appearance and size walks them all, and none shows a hover.
ScreenshotTestCase {
    id: testCase
    name: "PageScreenshots"

    Component {
        id: mainComponent
        Main {}
    }

    function initTestCase() {
        Harness.setPreference("setupCompleted", true)
    }

    function init() {
        App.section = ""
        App.dialNumber = ""
        Phone.lastError = ""
        Harness.phone.reset()
        Phone.account.username = "reziziriza"
        Phone.account.password = "Sommer-Wiese-42"
        Phone.account.registrar = "fritz.box"
        Store.boxNewMessageCount = 2
    }
    function cleanup() {
        Harness.appearance = "light"
        Harness.phone.reset()
    }

    // The window at the size, started, in the appearance (its palette as the program gives
    // it to every window it makes).
    function makeMain(size, appearance) {
        Harness.appearance = appearance
        const window = createTemporaryObject(mainComponent, testCase, { width: size.width, height: size.height })
        verify(window !== null)
        Harness.appearance = appearance
        tryCompare(findChild(window.contentItem, "contentView"), "started", true)
        // The start-up connects the complete account; the line then seems registered.
        Harness.phone.setRegistration("registered")
        tryCompare(window, "width", size.width)
        tryCompare(window, "height", size.height)
        return window
    }

    // The page on top once the window has drawn it: at the end of its transition (drawn frame
    // by frame), or at the next frame after a page put in place at once.
    function shootPage(window, stack, name) {
        if (stack.busy)
            tryCompare(stack, "busy", false)
        else
            waitForRendering(window.contentItem)
        waitForItemPolished(stack.currentItem)
        verify(Harness.screenshotWindow(window, name, "pages"), name + " (" + Harness.appearance + ")")
        // The picture shows the page at rest: the harness moved the pointer out of the window.
        compare(hoveredIn(window.contentItem), [], name + ": nothing shows the pointer over it")
    }

    // The object names (or types) of the rows and buttons that show the pointer over them: a
    // mouse area that follows the hover, a button hovered.
    function hoveredIn(item) {
        const shows = item.containsMouse === true || (item.hovered === true && item.checkable !== undefined)
        let found = shows ? [item.objectName || String(item)] : []
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(hoveredIn(item.children[i]))
        return found
    }

    // The line's capsule in the overview's header holds its line with its margins and no
    // more (it was as high as two lines beside the greeting).
    function checkLineCapsule(page) {
        const capsule = findChild(page, "registrationBox")
        const line = findChild(capsule, "text")
        compare(line.lineCount, 1)
        compare(capsule.height, line.contentHeight + 16, "the capsule's height at " + page.width + " wide")
    }

    function test_everyPage() {
        const sections = MainWindowPages.sections()
        const settingsPages = MainWindowPages.settingsPages()
        for (const appearance of ["light", "dark"]) {
            for (const size of [{ width: 1280, height: 800 }, { width: 360, height: 700 }]) {
                const window = makeMain(size, appearance)
                const stack = findChild(window.contentItem, "detailStack")
                // The settings pages without their slide: the picture is the same, sooner.
                stack.pushEnter = null
                stack.pushExit = null
                const suffix = "-" + size.width + "x" + size.height
                let number = 0
                const numbered = (page) => String(++number).padStart(2, "0") + "-" + page + suffix
                for (const section of sections) {
                    if (section === "dial")
                        App.dialNumber = "030 23125499"
                    App.section = section
                    tryVerify(() => stack.currentItem !== null && stack.currentItem.objectName === "page-" + section)
                    shootPage(window, stack, numbered(section))
                    if (section === "overview")
                        checkLineCapsule(stack.currentItem)
                }
                App.section = "settings"
                for (const page of settingsPages) {
                    stack.currentItem.openPage(SettingsPages.pageOf(page))
                    tryCompare(stack, "depth", 2)
                    shootPage(window, stack, numbered("settings-" + page))
                    stack.pop(StackView.Immediate)
                    tryCompare(stack, "depth", 1)
                }
                window.destroy()
                wait(0)
            }
        }
    }
}
