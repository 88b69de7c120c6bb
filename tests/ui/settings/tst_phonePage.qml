import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The telephone page on the test controller: the mode's sections, the line's buttons, the
// toggles, the credentials with their refusals, and the password that reaches the vault only
// when its field is committed, once per change, and is never shown or copied.
RzTestCase {
    id: testCase
    name: "PhonePage"
    when: windowShown
    width: 900
    height: 1600

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1600
            page: SettingsPage.Value.phone
        }
    }

    function init() {
        Harness.breakVault(false)
        Harness.phone.reset()
        Phone.account.username = ""
        Phone.account.password = ""
        Phone.account.registrar = "fritz.box"
        Phone.account.port = 5060
        Phone.account.authName = ""
        Phone.callWaitingEnabled = true
        Phone.callWaitingSeconds = 20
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

    // Leaves the focused field as a user would, with Tab.
    function leave() {
        keyClick(Qt.Key_Tab)
    }

    function test_theModeDecidesTheSections() {
        const view = make()
        const sections = ["statusSection", "credentialsSection", "guide"]
        for (const s of sections)
            verify(findChild(view, s).visible, s)
        verify(!findChild(view, "testSection").visible)
        verify(findChild(view, "modeDescription").text.startsWith("Der Computer meldet sich wie ein IP-Telefon"))

        mouseClick(findChild(view, "modeDemo"))
        compare(Phone.mode, CallMode.Value.demo)
        verify(/"callMode":\s*"demo"/.test(Harness.preferencesText()), "stored")
        for (const s of sections)
            verify(!findChild(view, s).visible, s)
        verify(findChild(view, "testSection").visible)

        mouseClick(findChild(view, "modeHandoff"))
        compare(Phone.mode, CallMode.Value.iPhone)
        for (const s of sections.concat(["testSection"]))
            verify(!findChild(view, s).visible, s)
        verify(findChild(view, "modeDescription").text.includes("Programm für Telefon-Links"))

        mouseClick(findChild(view, "modeSip"))
        compare(Phone.mode, CallMode.Value.sip)
        for (const s of sections)
            verify(findChild(view, s).visible, s)
        compare(Phone.registration, RegistrationState.Value.off, "switching back does not connect")
    }

    function test_theButtonsFollowTheAccountAndTheLine() {
        const view = make()
        const connect = findChild(view, "connectButton")
        const disconnect = findChild(view, "disconnectButton")
        verify(!connect.enabled)
        verify(!disconnect.enabled, "off")
        typeInto(field(view, "username"), "620")
        verify(!connect.enabled, "no password yet")
        typeInto(findChild(view, "password"), "geheim")
        verify(connect.enabled, "ready as soon as the password is typed")
        compare(Phone.account.password, "", "nothing written while typing")

        Harness.phone.setRegistration("registering")
        verify(!connect.enabled)
        verify(disconnect.enabled)
        Harness.phone.setRegistration("failed", "Zeitüberschreitung")
        verify(connect.enabled)
        verify(disconnect.enabled)
        compare(findChild(view, "registrationBadge").text, "Zeitüberschreitung")
        Harness.phone.setRegistration("registered")
        verify(disconnect.enabled)
    }

    function test_verbindenCommitsThePasswordAndConnects() {
        const view = make()
        typeInto(field(view, "username"), "620")
        typeInto(findChild(view, "password"), "geheim")
        const before = Harness.storePasswordWrites()
        mouseClick(findChild(view, "connectButton"))
        compare(Phone.account.password, "geheim")
        compare(Harness.vaultPassword(), "geheim")
        compare(Harness.storePasswordWrites(), before + 1)
        compare(Phone.registration, RegistrationState.Value.registering)
        verify(!findChild(view, "connectButton").enabled)
        mouseClick(findChild(view, "disconnectButton"))
        Harness.phone.advance(100)
        tryCompare(Phone, "registration", RegistrationState.Value.off)
    }

    function test_thePasswordIsStoredOnceWhenItsFieldIsCommitted() {
        const view = make()
        const password = findChild(view, "password")
        const before = Harness.storePasswordWrites()
        typeInto(password, "geheim-1")
        compare(Phone.account.password, "", "not while typing")
        compare(Harness.storePasswordWrites(), before)
        leave()
        compare(Phone.account.password, "geheim-1")
        compare(Harness.vaultPassword(), "geheim-1")
        compare(Harness.storePasswordWrites(), before + 1)
        // Leaving again, or Return, without a change writes nothing.
        password.forceActiveFocus()
        leave()
        password.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(Harness.storePasswordWrites(), before + 1)
        // Return commits a change.
        typeInto(password, "geheim-2")
        keyClick(Qt.Key_Return)
        compare(Harness.vaultPassword(), "geheim-2")
        compare(Harness.storePasswordWrites(), before + 2)
        // A password still in the field when the page goes is kept too.
        typeInto(password, "geheim-3")
        view.destroy()
        wait(0)
        compare(Phone.account.password, "geheim-3")
        compare(Harness.storePasswordWrites(), before + 3)
        verify(!Harness.preferencesText().includes("geheim"), "never in the preferences")
    }

    function test_aKeychainThatRefusesIsReportedWithItsReason() {
        const view = make()
        Harness.breakVault(true)
        typeInto(findChild(view, "password"), "geheim-4")
        leave()
        compare(Store.error, "Das SIP-Passwort konnte nicht im Schlüsselbund gespeichert werden – Kein Schlüsselbund verfügbar.")
        compare(Phone.account.password, "geheim-4", "kept for this run")
        verify(!Phone.passwordStored)
    }

    function test_thePasswordIsNeverShownOrCopiedUnlessAsked() {
        const view = make()
        const password = findChild(view, "password")
        typeInto(password, "geheim-5")
        compare(password.echoMode, TextInput.Password)
        Harness.setClipboardText("vorher")
        password.forceActiveFocus()
        password.selectAll()
        keySequence(StandardKey.Copy)
        keySequence(StandardKey.Cut)
        compare(Harness.clipboardText(), "vorher")
        compare(password.text, "geheim-5")

        mouseClick(findChild(password, "revealButton"))
        compare(password.echoMode, TextInput.Normal, "shown when asked")
        password.forceActiveFocus()
        password.selectAll()
        keySequence(StandardKey.Copy)
        keySequence(StandardKey.Cut)
        compare(Harness.clipboardText(), "vorher", "not copied while shown either")
        verify(!password.selectByMouse)
        mouseClick(findChild(password, "revealButton"))
        compare(password.echoMode, TextInput.Password)
    }

    function test_thePortTakesOnlyAWholeNumberFrom1To65535() {
        const view = make()
        const port = field(view, "port")
        const problem = findChild(view, "portProblem")
        compare(port.text, "5060")
        for (const bad of ["50 60", "70000", "0", "5O60", "-1"]) {
            typeInto(port, bad)
            verify(problem.visible, bad)
            compare(problem.text, "Der Port muss eine Zahl zwischen 1 und 65535 sein.")
            leave()
            compare(Phone.account.port, 5060, bad)
            compare(port.text, "5060", "the stored port again after " + bad)
        }
        compare(Store.error, "", "refused on the page, not by the store")
        typeInto(port, "5070")
        verify(!problem.visible)
        compare(Phone.account.port, 5060, "written when the field is done")
        keyClick(Qt.Key_Return)
        compare(Phone.account.port, 5070)
        typeInto(port, "65535")
        leave()
        compare(Phone.account.port, 65535)
        compare(port.text, "65535", "no digit grouping")
    }

    function test_credentialsThatCannotStandInSIPAreRefused() {
        const view = make()
        typeInto(field(view, "username"), "max mu")
        compare(findChild(view, "usernameProblem").text, "„Benutzername“ darf keine Leerzeichen enthalten.")
        compare(Phone.account.username, "max ", "the last text that could be stored")
        leave()
        compare(field(view, "username").text, "max ")

        typeInto(field(view, "registrar"), "fritz\"box")
        compare(findChild(view, "registrarProblem").text,
                "„Registrar“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.")
        compare(Phone.account.registrar, "fritz", "up to the quote")
        leave()

        // 2 kB pasted at once.
        Harness.setClipboardText("a".repeat(2048))
        const registrar = field(view, "registrar")
        registrar.forceActiveFocus()
        registrar.selectAll()
        keySequence(StandardKey.Paste)
        compare(registrar.text.length, 2048)
        compare(findChild(view, "registrarProblem").text, "„Registrar“ ist zu lang (höchstens 253 Zeichen).")
        compare(Phone.account.registrar, "fritz")
        leave()
        compare(registrar.text, "fritz")

        Harness.setClipboardText("620\r\nVia: x")
        const user = field(view, "username")
        user.forceActiveFocus()
        user.selectAll()
        keySequence(StandardKey.Paste)
        compare(Phone.account.username, "max ")
        verify(!Harness.preferencesText().includes("Via: x"))
        compare(Store.error, "")
    }

    function test_callWaitingKeepsItsTimeWhileHidden() {
        const view = make()
        const row = findChild(view, "callWaitingRow")
        const picker = findChild(view, "callWaitingSeconds")
        verify(row.visible)
        compare(picker.currentText, "20 Sekunden")
        picker.activated(2)
        compare(Phone.callWaitingSeconds, 30)
        mouseClick(findChild(view, "callWaitingSwitch"))
        compare(Phone.callWaitingEnabled, false)
        verify(!row.visible)
        compare(Phone.callWaitingSeconds, 30)
        mouseClick(findChild(view, "callWaitingSwitch"))
        verify(row.visible)
        compare(picker.currentText, "30 Sekunden")
        mouseClick(findChild(view, "hdEnabledSwitch"))
        compare(Phone.hdEnabled, true)
        mouseClick(findChild(view, "hdEnabledSwitch"))
        compare(Phone.hdEnabled, false)
    }

    function test_theGuideShowsItsBoldRunsAsBold() {
        const view = make()
        const guide = findChild(view, "guide")
        verify(!guide.expanded)
        mouseClick(findChild(guide, "disclosureHeader"))
        verify(guide.expanded)
        const steps = GuideText.phoneSteps
        compare(steps.length, 6)
        compare(steps[0], "1. Im Browser <b>fritz.box</b> öffnen und anmelden.")
        compare(steps[5], "6. Registrar: <b>fritz.box</b> (oder die IP der FRITZ!Box, z. B. 192.168.178.1), Port <b>5060</b>.")
    }

    function test_demoModeSimulatesAnIncomingCallOnlyWhileIdle() {
        const view = make()
        mouseClick(findChild(view, "modeDemo"))
        const simulate = findChild(view, "simulateButton")
        verify(simulate.visible)
        mouseClick(simulate)
        compare(Phone.state, PhoneCallState.Kind.ringing)
        const number = Phone.currentNumber
        verify(number !== "")
        mouseClick(simulate)
        compare(Phone.currentNumber, number, "nothing while a call is active")
        Phone.hangUp()
        Harness.phone.reset()
    }

    // In either appearance the mode's radio rings stand out from the window (an outline
    // wants 3:1), the chosen one is marked, and the simulate button's text keeps clear of
    // its border.
    function test_theModeChoicesAndTheSimulateButtonReadInBothAppearances() {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const view = make()
            mouseClick(findChild(view, "modeDemo"))
            for (const name of ["modeSip", "modeHandoff", "modeDemo"]) {
                const choice = findChild(view, name)
                const ring = choice.indicator
                const ratio = contrastRatio(ring.border.color, view.palette.window)
                verify(ratio >= 3, appearance + " " + name + ": ring " + ring.border.color + " on "
                       + view.palette.window + " is " + ratio.toFixed(2))
                const dot = findChild(ring, "dot")
                verify(dot !== null, name)
                compare(dot.visible, name === "modeDemo", name)
                if (dot.visible)
                    verify(contrastRatio(dot.color, ring.color) >= 3, appearance + " " + name + ": dot")
            }
            const simulate = findChild(view, "simulateButton")
            const gap = (simulate.width - simulate.contentItem.implicitWidth) / 2
            verify(gap >= 8, appearance + ": " + gap + " beside the text")
            view.destroy()
            wait(0)
        }
        Harness.appearance = "light"
        Harness.phone.reset()
    }
}
