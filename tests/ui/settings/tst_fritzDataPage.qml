import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The router data page against the TR-064 test server: the connection test with its spinner
// and result, the fetch that follows it, the counts and the last error, the password written
// once per change, and addresses the router sync cannot use.
RzTestCase {
    id: testCase
    name: "FritzDataPage"
    when: windowShown
    width: 900
    height: 1600

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1600
            page: SettingsPage.Value.fritzData
        }
    }

    function init() {
        Harness.serveRouter(1)
        FritzBox.enabled = false
        FritzBox.host = ""
        FritzBox.username = ""
        FritzBox.password = ""
        FritzBox.usePhonebook = true
        FritzBox.useCallList = true
        FritzBox.useMessages = true
        Store.clearError()
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function field(view, name) {
        return findChild(view, name + "Input")
    }

    function typeInto(item, text) {
        item.forceActiveFocus()
        item.selectAll()
        if (text === "")
            keyClick(Qt.Key_Delete)
        for (const c of text)
            keyClick(c)
    }

    function logIn(view, password) {
        typeInto(field(view, "host"), Harness.routerAddress())
        typeInto(field(view, "username"), "telefon-app")
        typeInto(findChild(view, "password"), password)
    }

    function test_withoutPasswordNeitherButtonWorks() {
        const view = make()
        FritzBox.enabled = true
        verify(!findChild(view, "testButton").enabled)
        verify(!findChild(view, "refreshButton").enabled)
        typeInto(findChild(view, "password"), "x")
        verify(findChild(view, "testButton").enabled, "as soon as one is typed")
        verify(findChild(view, "refreshButton").enabled)
        FritzBox.enabled = false
        verify(!findChild(view, "refreshButton").enabled, "no fetch while switched off")
        verify(findChild(view, "testButton").enabled, "the test works while switched off")
    }

    function test_theTestShowsItsSpinnerThenTheResult() {
        const view = make()
        logIn(view, "geheim")
        const tests = Harness.routerCalls("GetPhonebookList")
        const fetches = Harness.routerCalls("GetCallList")
        const spinner = findChild(view, "testSpinner")
        const result = findChild(view, "testResult")
        verify(!spinner.visible)
        verify(!result.visible)
        mouseClick(findChild(view, "testButton"))
        verify(spinner.visible, "the spinner while the router answers")
        verify(!findChild(view, "testButton").enabled, "one test at a time")
        tryVerify(() => result.visible, 8000)
        verify(!spinner.visible)
        compare(result.text, "Verbindung klappt – 1 Telefonbuch/Telefonbücher gefunden.")
        compare(result.color, SystemColors.green)
        compare(Harness.routerCalls("GetPhonebookList"), tests + 1)
        // Switched off: no fetch follows.
        wait(200)
        compare(Harness.routerCalls("GetCallList"), fetches)
        compare(FritzBox.host, Harness.routerAddress())
        compare(FritzBox.username, "telefon-app")
        compare(FritzBox.password, "geheim")
    }

    function test_aRouterWithoutPhoneBooksIsAlsoASuccess() {
        Harness.serveRouter(0)
        const view = make()
        logIn(view, "geheim")
        mouseClick(findChild(view, "testButton"))
        const result = findChild(view, "testResult")
        tryVerify(() => result.visible, 8000)
        compare(result.text, "Verbindung klappt – 0 Telefonbuch/Telefonbücher gefunden.")
        compare(result.color, SystemColors.green)
    }

    function test_aFailedTestIsOrangeAndChangesNothing() {
        const view = make()
        logIn(view, "falsch")
        mouseClick(findChild(view, "testButton"))
        const result = findChild(view, "testResult")
        tryVerify(() => result.visible, 8000)
        verify(!result.text.startsWith("Verbindung klappt"), result.text)
        compare(result.color, SystemColors.orange)
        verify(!FritzBox.hasLastError)
        // A new test removes the old result at once.
        mouseClick(findChild(view, "testButton"))
        verify(!result.visible)
        tryVerify(() => result.visible, 8000)
    }

    function test_switchedOnASuccessfulTestFetchesAtOnce() {
        const view = make()
        FritzBox.enabled = true
        logIn(view, "geheim")
        const fetches = Harness.routerCalls("GetCallList")
        mouseClick(findChild(view, "testButton"))
        tryVerify(() => Harness.routerCalls("GetCallList") > fetches, 8000)
        tryVerify(() => FritzBox.hasLastSync, 8000)
        const lastSync = findChild(view, "lastSync")
        verify(lastSync.visible)
        verify(/^Zuletzt: \d\d:\d\d$/.test(lastSync.text), lastSync.text)
        compare(findChild(findChild(view, "callCount"), "value").text, "4 Anrufe")
        compare(findChild(findChild(view, "messageCount"), "value").text, "2 Nachrichten, 1 neu")
        compare(findChild(findChild(view, "phonebookCount"), "value").text, "3 Nummern")

        // Switching a source off empties its row at once.
        mouseClick(findChild(view, "useMessagesSwitch"))
        compare(findChild(findChild(view, "messageCount"), "value").text, "0 Nachrichten, 0 neu")
        mouseClick(findChild(view, "useCallListSwitch"))
        compare(findChild(findChild(view, "callCount"), "value").text, "0 Anrufe")
        mouseClick(findChild(view, "usePhonebookSwitch"))
        compare(findChild(findChild(view, "phonebookCount"), "value").text, "0 Nummern")

        // Switched off the counts go; everything else stays to be edited.
        mouseClick(findChild(view, "enabledSwitch"))
        verify(!findChild(view, "callCount").visible)
        verify(findChild(view, "interval").visible)
        verify(!findChild(view, "refreshButton").enabled)
    }

    function test_theLastErrorStaysAfterSwitchingOff() {
        Harness.serveRouter(1, true)
        const view = make()
        logIn(view, "geheim")
        mouseClick(findChild(view, "enabledSwitch"))
        tryVerify(() => FritzBox.hasLastError, 8000)
        const error = findChild(view, "lastError")
        verify(error.visible)
        verify(findChild(view, "lastErrorText").text.startsWith("Telefonbuch: "), findChild(view, "lastErrorText").text)
        mouseClick(findChild(view, "enabledSwitch"))
        verify(error.visible, "shown also while switched off")
    }

    function test_theIntervalOffersFourChoices() {
        const view = make()
        const picker = findChild(view, "interval")
        compare(picker.count, 4)
        compare(picker.currentText, "alle 2 Minuten")
        picker.activated(3)
        compare(FritzBox.intervalMinutes, 15)
        compare(picker.currentText, "alle 15 Minuten")
        picker.activated(0)
        compare(FritzBox.intervalMinutes, 1)
        FritzBox.intervalMinutes = 2
        compare(picker.currentText, "alle 2 Minuten")
    }

    function test_thePasswordIsWrittenOncePerChangeWhenCommitted() {
        const view = make()
        const password = findChild(view, "password")
        const before = Harness.routerPasswordWrites()
        typeInto(password, "geheim")
        compare(Harness.routerPasswordWrites(), before, "not a write per keystroke")
        keyClick(Qt.Key_Tab)
        compare(Harness.routerPasswordWrites(), before + 1)
        compare(Harness.routerKeyring(), "geheim")
        password.forceActiveFocus()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Tab)
        compare(Harness.routerPasswordWrites(), before + 1, "no change, no write")
        compare(password.echoMode, TextInput.Password)
        verify(!Harness.preferencesText().includes("geheim"))
    }

    function test_theAddressPlaceholderIsTheAddressInUse() {
        const view = make()
        const host = field(view, "host")
        compare(host.text, "")
        compare(host.placeholderText, "fritz.box")
        compare(host.placeholderText, FritzBox.effectiveHost)
        typeInto(host, "fritz box")
        compare(findChild(view, "hostProblem").text, "Die Adresse darf keine Leerzeichen, Zeilenumbrüche oder Steuerzeichen enthalten.")
        compare(FritzBox.host, "fritz ", "the last text that could be kept")
        Harness.setClipboardText("a".repeat(2048))
        host.forceActiveFocus()
        host.selectAll()
        keySequence(StandardKey.Paste)
        compare(findChild(view, "hostProblem").text, "Die Adresse ist zu lang (höchstens 253 Zeichen).")
        compare(FritzBox.host, "fritz ")
        keyClick(Qt.Key_Tab)
        compare(host.text, "fritz ")
        verify(!Harness.preferencesText().includes("aaaaaaaaaa"))
    }

    function test_theGuideHasFiveSteps() {
        const view = make()
        const guide = findChild(view, "guide")
        verify(!guide.expanded)
        const steps = GuideText.fritzDataSteps
        compare(steps.length, 5)
        compare(steps[0], "1. Im Browser <b>fritz.box</b> öffnen und anmelden.")
        compare(steps[1], "2. <b>System → FRITZ!Box-Benutzer → Benutzer hinzufügen</b>, Name z. B. „telefon-app“, ein Kennwort vergeben.")
    }
}
