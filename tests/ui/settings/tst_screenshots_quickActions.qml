import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The quick-action page as a user sees it, light and dark: in the main window with three
// sections, a button of every kind and an incomplete one; and its editor sheet for a new
// button and for a button of each kind.
ScreenshotTestCase {
    id: testCase
    name: "QuickActionScreenshots"

    Component {
        id: contentComponent
        ContentView {}
    }
    Component {
        id: pageComponent
        SettingsPageView {
            width: 1280
            height: 800
            page: SettingsPage.Value.quickActions
        }
    }

    function initTestCase() {
        Harness.setPreference("setupCompleted", true)
        Harness.setGreetingCount(2)
        const greetings = Store.greetings.greetings.ids()
        Harness.setQuickActions(JSON.stringify({ enabled: true, maxPerSection: 6, sections: [
            { name: "Kunden", actions: [
                { alias: "Rückruf anbieten", kind: "record", greetingID: greetings[0] },
                { alias: "Später bitte", kind: "hangUp", greetingID: greetings[1], showInCall: false },
                { alias: "Begrüßen und annehmen", kind: "ringThrough", greetingID: greetings[0] },
                { alias: "An die Zentrale", kind: "forward", forwardNumber: "030 1234567" } ] },
            { name: "Privat", actions: [
                { alias: "Jetzt nicht", kind: "reject", showWaiting: false, showInCall: false },
                { alias: "", kind: "hangUp" } ] },
            { name: "Lieferanten", actions: [
                { alias: "Zur Buchhaltung", kind: "forward", forwardNumber: "0171 2345678" } ] } ] }))
    }

    function scrollTo(page, fraction) {
        const form = findChild(page, "quickActionSettings")
        form.ScrollBar.vertical.position = fraction * (1 - form.ScrollBar.vertical.size)
    }

    function test_thePageInTheMainWindow() {
        Harness.phone.reset()
        App.section = "settings"
        const view = createTemporaryObject(contentComponent, testCase, { width: 1280, height: 800 })
        verify(view !== null)
        waitForRendering(view)
        const stack = findChild(view, "detailStack")
        mouseClick(findChild(stack.currentItem, "row-quickActions"))
        tryCompare(stack, "busy", false)
        waitForRendering(view)
        const page = stack.currentItem
        shoot(view, "aktionstasten")
        scrollTo(page, 0.55)
        waitForRendering(view)
        shoot(view, "aktionstasten-abschnitte")
        scrollTo(page, 1)
        waitForRendering(view)
        shoot(view, "aktionstasten-gut-zu-wissen")
    }

    // The sheet opened by the row's "Bearbeiten", or by "Knopf hinzufügen" of the second section.
    function editorOn(sectionIndex, rowIndex) {
        return (page) => {
            waitForRendering(page)
            const section = findChild(page, "section-" + sectionIndex)
            if (rowIndex < 0)
                findChild(section, "addButton").clicked()
            else
                findChild(findChild(section, "action-" + rowIndex), "editButton").clicked()
            const sheet = findChild(page, "quickActionEditor")
            tryCompare(sheet, "opened", true)
            waitForRendering(page)
            return page
        }
    }

    function test_theEditorInEachKind() {
        shootMade(pageComponent, "aktionstasten-editor-neu", editorOn(1, -1))
        shootMade(pageComponent, "aktionstasten-editor-record", editorOn(0, 0))
        shootMade(pageComponent, "aktionstasten-editor-hangUp", editorOn(0, 1))
        shootMade(pageComponent, "aktionstasten-editor-ringThrough", editorOn(0, 2))
        shootMade(pageComponent, "aktionstasten-editor-forward", editorOn(0, 3))
        shootMade(pageComponent, "aktionstasten-editor-reject", editorOn(1, 0))
    }
}
