import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Settings
import ReziziRiza.Setup
import ReziziRiza.Shared
import ReziziRiza.Testing

// The real main window content on the test instances: sidebar, badges, pages, requests,
// the wizard, the contact editor for new contacts and the alert.
RzTestCase {
    id: testCase
    name: "ContentView"
    when: windowShown
    width: 1000
    height: 680

    Component {
        id: contentComponent
        ContentView {}
    }

    function init() {
        App.section = ""
        App.dialNumber = ""
        Phone.lastError = ""
        Harness.phone.reset()
        Harness.setUnseen(0, 0)
        Store.boxNewMessageCount = 0
        Store.clearError()
        Store.contacts.clearContactsError()
        Store.contacts.saveToAppleContacts = false
        Harness.failSystemContactWrites("")
        Harness.setPreference("setupCompleted", true)
    }

    function make(properties) {
        const view = createTemporaryObject(contentComponent, testCase,
                                           Object.assign({ width: 1000, height: 680 }, properties || {}))
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function page(view) {
        return findChild(view, "detailStack").currentItem
    }

    function row(view, section) {
        return findChild(view, "section-" + section)
    }

    function badgeText(view, section) {
        const badge = findChild(row(view, section), "badge")
        return badge.visible ? badge.count : 0
    }

    // The contact editor for new contacts while it shows, else null.
    function editorOf(view) {
        const editor = findChild(view, "contactEditor")
        return editor.visible ? editor : null
    }

    function test_theSidebarListsTheSectionsAndAClickShowsThePage() {
        const view = make()
        compare(page(view).objectName, "page-overview", "no selection shows the overview")
        compare(findChild(view, "pageTitle").text, "Übersicht")
        const titles = ["overview", "favorites", "contacts", "history", "messages", "dial", "settings"]
        for (const section of titles) {
            mouseClick(row(view, section))
            compare(view.section, section)
            compare(page(view).objectName, "page-" + section)
        }
        compare(findChild(view, "pageTitle").text, "Einstellungen")
    }

    function test_badgesCountUnseenCallsAndNewMessagesAndNoneAtZero() {
        const view = make()
        for (const section of ["overview", "favorites", "contacts", "history", "messages", "dial", "settings"])
            compare(badgeText(view, section), 0, section)
        Harness.setUnseen(2, 1)
        Store.boxNewMessageCount = 3
        compare(badgeText(view, "history"), 2)
        compare(badgeText(view, "messages"), 4)
        compare(badgeText(view, "overview"), 0)
        compare(badgeText(view, "settings"), 0)
        Harness.setUnseen(0, 0)
        Store.boxNewMessageCount = 0
        compare(badgeText(view, "history"), 0)
        compare(badgeText(view, "messages"), 0)
    }

    function test_theRegistrationButtonShowsOnlyInSIPModeAndLeadsToTheSettings() {
        const view = make()
        const button = findChild(view, "registrationButton")
        verify(button.visible)
        compare(findChild(button, "registrationBadge").text, "Nicht verbunden")
        Harness.phone.setRegistration("registered")
        compare(findChild(button, "registrationBadge").text, "Verbunden – bereit zum Telefonieren")
        Harness.phone.setRegistration("failed", "Benutzername oder Passwort falsch.")
        compare(findChild(button, "registrationBadge").text, "Benutzername oder Passwort falsch.")
        compare(button.ToolTip.text, "FRITZ!Box-Verbindung – klicken für Einstellungen")
        mouseClick(button)
        compare(App.section, "settings")
        compare(page(view).objectName, "page-settings")

        Harness.phone.setMode("demo")
        verify(!button.visible)
        Harness.phone.setMode("iPhone")
        verify(!button.visible)
        Harness.phone.setMode("sip")
        verify(button.visible)
    }

    function test_ctrlNOpensAnEmptyEditorFromEveryPage() {
        const view = make()
        for (const section of ["overview", "favorites", "contacts", "history", "messages", "dial", "settings"]) {
            App.section = section
            // The dial page takes the keyboard; Ctrl+N works there too.
            keySequence("Ctrl+N")
            const editor = editorOf(view)
            verify(editor !== null, section)
            tryVerify(() => editor.opened, 2000, section)
            compare(findChild(editor, "editorTitle").text, "Neuer Kontakt")
            compare(findChild(editor, "phone").text, "", section)
            compare(findChild(editor, "firstName").activeFocus, true, section)
            keyClick(Qt.Key_Escape)
            tryVerify(() => editorOf(view) === null, 2000, section)
        }
    }

    function test_theToolbarButtonsAndCtrlL() {
        const view = make()
        compare(findChild(view, "dialButton").ToolTip.text, "Wählfeld öffnen (Strg+L)")
        compare(findChild(view, "newContactButton").ToolTip.text, "Neuen Kontakt anlegen (Strg+N)")
        keySequence("Ctrl+L")
        compare(App.section, "dial")
        App.section = "history"
        mouseClick(findChild(view, "dialButton"))
        compare(App.section, "dial")
        mouseClick(findChild(view, "newContactButton"))
        verify(editorOf(view) !== null)
        tryVerify(() => editorOf(view).opened)
        // While the editor covers the window, the window's commands wait.
        App.section = "history"
        keySequence("Ctrl+L")
        compare(App.section, "history")
        keyClick(Qt.Key_Escape)
        tryVerify(() => editorOf(view) === null)
    }

    function test_aPageAsksForANewContactWithItsNumberAnewEachTime() {
        const view = make()
        App.section = "history"
        App.requestNewContact("0301 234")
        const editor = editorOf(view)
        verify(editor !== null)
        tryVerify(() => editor.opened)
        const phone = findChild(editor, "phone")
        compare(phone.text, "0301 234")
        keyClick(Qt.Key_X)
        compare(findChild(editor, "firstName").text, "x")
        App.requestNewContact("0301 234")
        compare(findChild(editor, "firstName").text, "", "a fresh contact for the new request")
        compare(phone.text, "0301 234")
        keyClick(Qt.Key_Escape)
        tryVerify(() => editorOf(view) === null)
        compare(Harness.ownContacts().length, 3, "nothing stored")
    }

    function test_aLinkLandsOnTheDialPageWithItsNumberWhichSurvivesAVisitElsewhere() {
        const view = make()
        App.section = "history"
        App.openLink("tel:+49%2030%201234")
        compare(App.section, "dial")
        compare(page(view).objectName, "page-dial")
        const field = findChild(page(view), "numberField")
        compare(field.text, "+49301234")
        tryVerify(() => field.activeFocus)
        // Typed on the dial page, then another page, then back.
        keyClick(Qt.Key_5)
        compare(App.dialNumber, "+493012345")
        mouseClick(row(view, "contacts"))
        compare(page(view).objectName, "page-contacts")
        mouseClick(row(view, "dial"))
        compare(findChild(page(view), "numberField").text, "+493012345")
        // Not a telephone link: the controller ignores it, nothing changes.
        App.section = "history"
        App.openLink("https://example.org/0301")
        compare(App.section, "history")
        compare(App.dialNumber, "+493012345")
    }

    function test_theSearchIsKeptAcrossSectionsAndHandedToThePages() {
        const view = make()
        App.section = "contacts"
        const field = findChild(view, "searchField")
        compare(field.placeholderText, "Suchen")
        mouseClick(field)
        keyClick(Qt.Key_M)
        keyClick(Qt.Key_U)
        compare(view.search, "mu")
        compare(page(view).search, "mu")
        mouseClick(row(view, "history"))
        compare(page(view).search, "mu")
        compare(field.text, "mu")
        mouseClick(findChild(view, "clearSearch"))
        compare(page(view).search, "")
    }

    function test_noSettingsSubPageSurvivesASectionChange() {
        const view = make()
        App.section = "settings"
        const stack = findChild(view, "detailStack")
        stack.push(subPage, {}, StackView.Immediate)
        compare(stack.depth, 2)
        compare(findChild(view, "pageTitle").text, "Unterseite")
        verify(findChild(view, "backButton").visible)
        App.section = "contacts"
        compare(stack.depth, 1)
        App.section = "settings"
        compare(stack.depth, 1)
        compare(page(view).objectName, "page-settings")
        verify(!findChild(view, "backButton").visible)
        // Back from a sub-page returns to the home.
        stack.push(subPage, {}, StackView.Immediate)
        mouseClick(findChild(view, "backButton"))
        tryCompare(stack, "depth", 1)
    }
    Component {
        id: subPage
        Page { title: "Unterseite" }
    }

    function test_anUnknownSectionShowsTheOverview() {
        const view = make()
        App.section = "nirgends"
        compare(page(view).objectName, "page-overview")
        compare(findChild(view, "sectionList").currentIndex, 0)
    }

    function test_theAlertShowsTheControllersErrorFirstAndOKClearsBoth() {
        // A contact write to the system contacts fails: the store publishes its error.
        Store.contacts.saveToAppleContacts = true
        Harness.failSystemContactWrites("Platte voll.")
        const view = make()
        keySequence("Ctrl+N")
        const editor = editorOf(view)
        tryVerify(() => editor.opened)
        mouseClick(findChild(editor, "phone"))
        keyClick(Qt.Key_0)
        keyClick(Qt.Key_Return)
        tryVerify(() => Store.contacts.contactsError !== "")
        const alert = findChild(view, "alert")
        tryVerify(() => alert.opened)
        compare(alert.title, "Hinweis")
        verify(alert.message.indexOf("Platte voll.") >= 0, alert.message)
        Phone.lastError = "Es läuft bereits ein Anruf."
        compare(alert.message, "Es läuft bereits ein Anruf.")
        mouseClick(findChild(alert, "alertOK"))
        tryVerify(() => !alert.visible)
        compare(Phone.lastError, "")
        compare(Store.contacts.contactsError, "")
        wait(50)
        verify(!alert.visible)
    }

    function test_escapeClosesTheAlertAndAStoreMessageIsNotLostBehindIt() {
        const view = make()
        const alert = findChild(view, "alert")
        Harness.reportStoreError("Die Datei „calls.json“ war beschädigt.")
        Phone.lastError = "Kein Kontakt mit dem Namen „Xaver“ gefunden."
        tryVerify(() => alert.opened)
        compare(alert.message, "Kein Kontakt mit dem Namen „Xaver“ gefunden.")
        keyClick(Qt.Key_Escape)
        compare(Phone.lastError, "")
        // The store's message comes next.
        tryVerify(() => alert.opened && alert.message === "Die Datei „calls.json“ war beschädigt.")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !alert.visible)
        compare(Store.error, "")
    }

    // A button of the wizard's last step, "Fertig" (done) or "Probeanruf machen" (testCall).
    function wizardFooter(view, action) {
        const wizard = findChild(view, "setupWizardView")
        verify(wizard !== null)
        wizard.wizard.go(SetupStep.Value.done)
        const button = findChild(wizard, "footer-" + action)
        verify(button !== null)
        waitForRendering(button)
        return button
    }

    function test_aFirstStartWithoutAccountCoversTheWindowAtOnceWithoutToolbar() {
        Harness.setPreference("setupCompleted", null)
        const view = make()
        const overlay = findChild(view, "setupOverlay")
        compare(overlay.opacity, 1, "no fading in at start")
        verify(overlay.visible)
        verify(!findChild(view, "toolbar").visible)
        // The window's commands wait while the wizard shows.
        keySequence("Ctrl+N")
        compare(editorOf(view), null)
        compare(Harness.preference("setupCompleted"), undefined)

        mouseClick(wizardFooter(view, "done"))
        compare(Harness.preference("setupCompleted"), true)
        tryVerify(() => !overlay.visible)
        verify(findChild(view, "toolbar").visible)
        compare(view.section, "overview", "ending without the test call keeps the page")
    }

    function test_aFinishedSetupOpensNoWizard() {
        const view = make()
        verify(!findChild(view, "setupOverlay").visible)
        verify(findChild(view, "toolbar").visible)
    }

    function test_theOpenSetupRequestFadesTheWizardIn() {
        const view = make()
        const overlay = findChild(view, "setupOverlay")
        App.requestSetup()
        verify(overlay.opacity < 1, "fading, not there at once")
        tryCompare(overlay, "opacity", 1)
        verify(!findChild(view, "toolbar").visible)
        App.requestSetup()  // already showing: nothing changes
        compare(overlay.opacity, 1)
    }

    function test_aTestCallAtTheEndOfTheWizardSelectsTheDialPage() {
        Harness.setPreference("setupCompleted", null)
        const view = make()
        App.section = "history"
        mouseClick(wizardFooter(view, "testCall"))
        compare(App.section, "dial")
        compare(Harness.preference("setupCompleted"), true)
        tryVerify(() => !findChild(view, "setupOverlay").visible)
        compare(page(view).objectName, "page-dial")
    }

    function test_aNarrowWindowHidesTheSidebarAndAWideOneShowsItAgain() {
        const view = make({ width: 600 })
        const sidebar = findChild(view, "sidebar")
        verify(sidebar.visible)
        view.width = 500
        verify(!sidebar.visible)
        view.width = 600
        verify(sidebar.visible)
        // Hidden by hand while wide: it stays hidden.
        mouseClick(findChild(view, "sidebarButton"))
        verify(!sidebar.visible)
        view.width = 500
        view.width = 700
        verify(!sidebar.visible)
    }

    function test_aWindowOpenedNarrowStartsWithoutSidebar() {
        const view = make({ width: 500 })
        verify(!findChild(view, "sidebar").visible)
        mouseClick(findChild(view, "sidebarButton"))
        verify(findChild(view, "sidebar").visible)
    }

    Component {
        id: windowComponent
        Window {
            property alias content: windowContent
            width: 1000
            height: 680
            ContentView {
                id: windowContent
                anchors.fill: parent
            }
        }
    }

    // Closed and opened again, the main window starts afresh: the overview, no search, no
    // number, and its start-up runs again.
    function test_windowOpenedAgainStartsAfresh() {
        const window = createTemporaryObject(windowComponent, testCase)
        window.show()
        const view = window.content
        tryCompare(view, "started", true)
        App.section = "settings"
        tryVerify(() => page(view).objectName === "page-settings")
        page(view).openPage(SettingsPages.pageOf("phone"))
        tryCompare(findChild(view, "detailStack"), "depth", 2)
        view.search = "Anna"
        App.dialNumber = "030 1234"
        window.hide()
        tryCompare(view, "started", false)
        window.show()
        tryCompare(view, "started", true)
        compare(view.section, "overview")
        compare(page(view).objectName, "page-overview")
        compare(findChild(view, "detailStack").depth, 1)
        compare(view.search, "")
        compare(findChild(view, "searchField").text, "")
        compare(App.dialNumber, "")
        // Gone before the next test: a window that hides as it goes starts afresh, which
        // would reset the section of the next test's view.
        window.hide()
        tryCompare(view, "started", false)
        window.destroy()
        wait(50)
    }
}
